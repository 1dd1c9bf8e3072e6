#pragma once

// The rights table: every global function and every method a page can
// call, by the name its holder goes by ("startPurchase",
// "System.setMirror", "ZQXUIPage.openURL"), with what a page from a public
// address may do with it. A call made on the player's behalf (the store,
// installed plug-ins) is refused to such a page whole; one that reaches
// what is the player's checks the page's address itself and gives it only
// its own (for a call whose arguments name files or URLs, the table's door
// resolves them in the page's own folder first: Arguments, ZQXCallDoor);
// every other call reaches nothing of the player's, or ends with the page's
// application (docs/running.md). A call missing here fails the
// rights sweep: each new one is declared.
namespace ZQXCallRights {

enum Right {
    kUnlisted, // not in the table
    kOpen,     // as for any page
    kOwn,      // the call itself gives a public page only its own (a line for the rest)
    kRefused,  // refused to a public page whole, with a line (ZQXAppRights::MayCall)
};

Right Of(const char* call);

// What the arguments of a call that names files, URLs or hosts name, one
// letter an argument: 'p' a path or URL, 'u' a URL (a file only by a local
// scheme), 'f' a file object (its "filePath" or "value"), 'l' a list of
// paths, 'U' a list of URLs (or one), 'h' a host or URL whose cookie jar the call uses, 'i' the URL of a page
// a page item loads (the installed game's it refuses), 's' nothing but
// a text (the form is the call's only when it is one), '-' nothing of the
// kind; a leading '@' the file object the call is made on. A call of more
// than one form lists them between '|', the first whose arguments are all
// given (and whose 's' are texts) being the call's. Null for every other
// call. The door (ZQXCallDoor) checks them.
const char* Arguments(const char* call);

// Each call with arguments declared, for the sweep that tries them.
void ForEachNaming(void (*visit)(const char* call, const char* arguments, void* data), void* data);

// Each listed name in turn, for the sweep that checks the table against
// what a page reaches.
void ForEach(void (*visit)(const char* call, Right right, void* data), void* data);

} // namespace ZQXCallRights
