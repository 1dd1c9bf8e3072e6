/*
 * Answers whether a script call may go ahead, judged by the page that is running. The checks on
 * cookies, log-ins, calls and urls take a new page ticket from the engine's hub and let a page
 * that is not public pass; a public one is held to what belongs to its own host. MayFill goes by
 * the guest context and its byte count instead. A refusal only returns false, so the caller has to
 * stop by itself.
 */
#include "ZQXAppRights.h"

#include <cstdio>
#include <filesystem>

#include "ZQXAppContext.h"
#include "ZQXCallRights.h"
#include "ZQXCookieLedger.h"
#include "ZQXDebug.h"
#include "ZQXEngine.h"
#include "ZQXHttpHub.h"
#include "ZQXPageReach.h"
#include "ZQXSHACode.h"
#include "ZQXScriptPlace.h"
#include "ZQXShellText.h"
#include "ZQXSystem.h"

namespace {

// Without an engine or hub the ticket stays as constructed, and the callers judge that one.
ZQXPageTicket Ticket(ZQXEngine* engine) {
    ZQXPageTicket ticket;
    if (ZQXHttpHub* hub = engine ? engine->GetHttpHub() : nullptr) hub->IssuePageTicket(ticket);
    return ticket;
}

// The bytes below folder, counted to limit at most (and over a bounded
// number of entries: a folder of more counts as full).
int64_t FolderBytes(const ZQXString& folder, int64_t limit) {
    namespace fs = std::filesystem;
    const int kEntries = 65536;
    std::error_code ec;
    int64_t total = 0;
    int entries = 0;
    for (fs::recursive_directory_iterator it(ZQXToUtf8(folder), ec), end; !ec && it != end;
         it.increment(ec)) {
        // One over the limit leaves MayFill a negative remainder, so even a request for 0 bytes is
        // refused.
        if (++entries > kEntries) return limit + 1;
        if (it->is_regular_file(ec)) total += static_cast<int64_t>(it->file_size(ec));
        if (total > limit) break;
    }
    return total;
}

// A host as a log line shows it: a page may name megabytes.
ZQXString Shown(const ZQXString& text) {
    const int kShown = 64;
    return text.Len() <= kShown ? text : text.Left(kShown) + ZQX_T("...");
}

} // namespace

ZQXString ZQXAppRights::PublicHost(ZQXEngine* engine) {
    const ZQXPageTicket ticket = Ticket(engine);
    return ticket.Public() ? ticket.JarHost() : ZQXString();
}

bool ZQXAppRights::MayUseJar(ZQXEngine* engine, const ZQXString& host, const char* call) {
    const ZQXPageTicket ticket = Ticket(engine);
    if (!ticket.Public() || ZQXCookieLedger::JarKey(host) == ZQXCookieLedger::JarKey(ticket.JarHost())) return true;
    ZQX_DPF(1, "Cookie refused: %s of host %S from page %s%s: a page from a public address uses only its own host's cookies",
            call, Shown(host), ticket.Page().c_str(), ZQXScriptPlace::Suffix("").c_str());
    return false;
}

bool ZQXAppRights::MayUseLogIn(ZQXEngine* engine, const ZQXString& owner, const char* call) {
    const ZQXPageTicket ticket = Ticket(engine);
    if (!ticket.Public() || owner.ToLowerCase() == ticket.JarHost().ToLowerCase()) return true;
    ZQX_DPF(1, "Saved log-in refused: %s from page %s%s: the saved log-in is for this machine's pages and the host that saved it",
            call, ticket.Page().c_str(), ZQXScriptPlace::Suffix("").c_str());
    return false;
}

// A public caller that is not the owner must not inherit the earlier log-in: once it is recorded
// as owner, MayReadLogIn would let it read what is there. So the old log-in is dealt with first,
// and the owner is written last because the comparison needs the old one.
void ZQXAppRights::TakeLogIn(ZQXEngine* engine, ZQXSystem* sys) {
    if (!sys) return;
    const ZQXString caller = PublicHost(engine);
    if (caller.Len() > 0 && sys->GetLoginOwner().ToLowerCase() != caller.ToLowerCase()) {
        // The player's log-in waits in the guest's context and comes back
        // as the guest ends: a guest's log-in never replaces it.
        ZQXAppContext* context = engine ? engine->GetAppContext() : nullptr;
        if (context && context->IsGuest() && sys->GetLoginOwner().Len() == 0) {
            context->HoldPlayersLogIn(*sys);
        } else {
            sys->GetUserId().Empty();
            ZQXSystem::WipeText(sys->GetPassword());
        }
    }
    sys->GetLoginOwner() = caller;
}

// With neither user id nor password stored there is nothing to guard, so the owner is not
// compared.
bool ZQXAppRights::MayReadLogIn(ZQXEngine* engine, ZQXSystem* sys, const char* call) {
    if (!sys || (sys->GetUserId().Len() == 0 && sys->GetPassword().Len() == 0)) return true;
    return MayUseLogIn(engine, sys->GetLoginOwner(), call);
}

// Gives a public host a stable id of its own by hashing its jar key with the install id; hosts
// with the same jar key share one. Other pages get the install id itself.
ZQXString ZQXAppRights::DeviceId(ZQXEngine* engine, const ZQXString& installId) {
    const ZQXString host = PublicHost(engine);
    if (host.Len() == 0) return installId;
    // The install id last: what a site knows of its own id extends nothing.
    const std::string text = ZQXToUtf8(ZQXCookieLedger::JarKey(host)) + "\n" + ZQXToUtf8(installId);
    uint32_t digest[5];
    ZQXSHACode::SHA(text.data(), static_cast<long>(text.size()), digest);
    // Five words of 8 digits and a final null make 41. The null after a word is overwritten by the
    // next word, and leading zeros are kept: 0x1f becomes 0000001f.
    char hex[41];
    for (int i = 0; i < 5; ++i)
        std::snprintf(hex + 8 * i, 9, "%08x", digest[i]);
    return ZQXString(hex);
}

bool ZQXAppRights::MayCall(ZQXEngine* engine, const char* call) {
    if (ZQXCallRights::Of(call) != ZQXCallRights::kRefused) return true;
    const ZQXPageTicket ticket = Ticket(engine);
    if (!ticket.Public()) return true;
    ZQX_DPF(1, "%s refused: page %s%s: a page from a public address may not use it", call,
            ticket.Page().c_str(), ZQXScriptPlace::Suffix("").c_str());
    return false;
}

// A true answer to a guest already books the bytes, so this is not a mere query. The folders are
// measured while the count is negative; after that the running sum is used, and nothing here
// lowers it.
bool ZQXAppRights::MayFill(ZQXEngine* engine, int64_t bytes, const char* call) {
    ZQXAppContext* context = engine ? engine->GetAppContext() : nullptr;
    if (!context || !context->IsGuest()) return true;
    // Its cookie jars are of its folder too (their own budget keeps them
    // well within it).
    if (context->GetGuestBytes() < 0)
        context->SetGuestBytes(FolderBytes(context->GuestFolder("save"), kGuestFolderBytes) +
                               FolderBytes(context->GuestFolder("cookies"), kGuestFolderBytes));
    // Subtracting keeps a huge request from overflowing the sum. With 10 bytes left, a request for
    // 10 passes and the next for 1 is refused.
    if (bytes >= 0 && bytes <= kGuestFolderBytes - context->GetGuestBytes()) {
        context->SetGuestBytes(context->GetGuestBytes() + bytes);
        return true;
    }
    if (!context->bToldFull) {
        context->bToldFull = true;
        const ZQXPageTicket ticket = Ticket(engine);
        ZQX_DPF(1,
                "%s refused: page %s%s: a page from a public address keeps at most %d MiB in its own folder",
                call, ticket.Page().c_str(), ZQXScriptPlace::Suffix("").c_str(),
                static_cast<int>(kGuestFolderBytes >> 20));
    }
    return false;
}

bool ZQXAppRights::MayLoadInstalled(ZQXEngine* engine, const ZQXString& url, const char* door) {
    const ZQXString scheme = url.Left(6).ToLowerCase();
    if (scheme != ZQX_T("dod://") && scheme != ZQX_T("res://")) return true;
    const ZQXPageTicket ticket = Ticket(engine);
    if (!ticket.Public()) return true;
    ZQX_DPF(1,
            "%s refused: %S into page %s%s: a page from a public address loads no page of the installed game",
            door, Shown(url), ticket.Page().c_str(), ZQXScriptPlace::Suffix("").c_str());
    return false;
}
