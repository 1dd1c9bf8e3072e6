#include "ZQXAppRights.h"

#include <cstdio>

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

ZQXPageTicket Ticket(ZQXEngine* engine) {
    ZQXPageTicket ticket;
    if (ZQXHttpHub* hub = engine ? engine->GetHttpHub() : nullptr) hub->IssuePageTicket(ticket);
    return ticket;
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

bool ZQXAppRights::MayReadLogIn(ZQXEngine* engine, ZQXSystem* sys, const char* call) {
    if (!sys || (sys->GetUserId().Len() == 0 && sys->GetPassword().Len() == 0)) return true;
    return MayUseLogIn(engine, sys->GetLoginOwner(), call);
}

ZQXString ZQXAppRights::DeviceId(ZQXEngine* engine, const ZQXString& installId) {
    const ZQXString host = PublicHost(engine);
    if (host.Len() == 0) return installId;
    // The install id last: what a site knows of its own id extends nothing.
    const std::string text = ZQXToUtf8(ZQXCookieLedger::JarKey(host)) + "\n" + ZQXToUtf8(installId);
    uint32_t digest[5];
    ZQXSHACode::SHA(text.data(), static_cast<long>(text.size()), digest);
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
