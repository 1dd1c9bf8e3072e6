/*
 * Turns the command line into checked option fields and holds the pointer to the options in force.
 * Parse walks the arguments once, passes values with a fixed form to the small validators, and
 * after the loop checks the options that depend on each other and fills in default folders. The
 * validators only accept or refuse, and Parse words the message. SetActive publishes an options
 * object that other code then reads through Active.
 */
#include "ZQXShellOptions.h"

#include <cerrno>
#include <cstdlib>

namespace {

// Borrowed, not owned: the object given to SetActive must live as long as anyone may read it
// through Active.
const ZQXShellOptions* gActive = nullptr;

// A whole decimal number in [low, high].
bool ReadNumber(const std::string& text, long low, long high, long& out) {
    // strtol would take a sign or a leading space by itself, so these are refused first. An empty
    // text must go too, since strtol would give 0 with end at the terminator.
    if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ') return false;
    // strtol reports overflow only through errno and never clears it, so an older error would
    // otherwise look like a failure here.
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    // end must have reached the terminator: "12a" stops at the a and is refused. out is written
    // only on success, so a caller's value survives a bad text.
    if (errno != 0 || *end != '\0' || value < low || value > high) return false;
    out = value;
    return true;
}

// Splits at the first x: "320x480" gives 320 and 480, while "320x480x2" leaves "480x2" for the
// height, which ReadNumber refuses. An empty side fails the same way.
bool ReadSize(const std::string& text, int& w, int& h) {
    size_t x = text.find('x');
    if (x == std::string::npos) return false;
    long a = 0, b = 0;
    if (!ReadNumber(text.substr(0, x), 1, 8192, a) || !ReadNumber(text.substr(x + 1), 1, 8192, b))
        return false;
    // Written only once both halves have passed, so a bad size leaves the width and height as they
    // were.
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

// The prefix wav: is four characters long, so the size check asks for at least one character of
// file name after it.
bool ValidAudio(const std::string& text) {
    return text == "sdl" || text == "none" || (text.compare(0, 4, "wav:") == 0 && text.size() > 4);
}

// REST calls carry the application's secret and session keys: https, or
// plain http only to a server on this machine.
bool ValidSocialServer(const std::string& url) {
    // The scheme takes 8 characters, so something must follow it. rfind with position 0 tests only
    // the start of the text and doesn't search the rest.
    if (url.rfind("https://", 0) == 0) return url.size() > 8;
    for (const char* local : {"http://127.0.0.1", "http://localhost"}) {
        std::string prefix(local);
        // The character after the host must end it: the URL stops there, or a port or a path
        // begins. A longer host name that merely starts with localhost is refused.
        if (url.rfind(prefix, 0) == 0 && (url.size() == prefix.size() || url[prefix.size()] == ':' ||
                                          url[prefix.size()] == '/'))
            return true;
    }
    return false;
}

} // namespace

// Applies the rule for the social server first, then its own: no query or fragment, no blanks and
// no control characters.
bool ZQXShellOptions::ValidAdServer(const std::string& url) {
    // A host and perhaps a path: the ad client adds its own paths and queries.
    if (!ValidSocialServer(url) || url.find_first_of("?#") != std::string::npos) return false;
    // Read as unsigned char, so bytes from 0x80 up, as in UTF-8, don't turn negative and fall
    // under the 0x20 limit.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F) return false;
    return true;
}

bool ZQXShellOptions::ValidJoin(const std::string& text) {
    // The last colon parts host from port. An earlier colon stays in the host part, where the loop
    // refuses it, so a bare IPv6 address doesn't pass.
    const size_t colon = text.rfind(':');
    // The colon's index is also the host's length: it must be 1 to 253. In "localhost:7000" it is
    // 9.
    if (colon == std::string::npos || colon == 0 || colon > 253) return false;
    for (size_t i = 0; i < colon; ++i) {
        const char c = text[i];
        // Digits count as letters here, so dotted numeric addresses pass as well as names.
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        // No leading dash: the host never reads as an option.
        if (!letter && c != '.' && !(c == '-' && i > 0)) return false;
    }
    long port = 0;
    // The port is only checked. Parse keeps the whole text, and whoever uses it has to split it
    // again.
    return ReadNumber(text.substr(colon + 1), 1, 65535, port);
}

// Returns 0, or -1 with the reason in error when the caller gave a place for it. Parsing stops at
// the first bad option, and fields set before it keep their new values. A repeated option
// overrides the earlier one.
int ZQXShellOptions::Parse(int argc, const char* const* argv, const std::string& defaultBundle,
                           const std::string& defaultHome, std::string* error) {
    auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return -1;
    };
    // Starts at 1 because argv[0] is the program's name.
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        // Only sets the flag and reads on, so a bad option after --help still makes Parse fail.
        if (name == "--help" || name == "-h") {
            help = true;
            continue;
        }
        if (name == "--headless") {
            headless = true;
            continue;
        }
        if (name == "--tilt-keys") {
            tiltKeys = true;
            continue;
        }
        if (name == "--realtime") {
            realtime = true;
            continue;
        }
        if (name == "--frame-cost") {
            frameCost = true;
            continue;
        }
        // Options that take a value are listed here or in the comparison below, and each also
        // needs a branch in the chain further down. That chain has no final else, so a name that
        // is only listed would have its value read and ignored.
        static const char* const kWithValue[] = {"--bundle",      "--home",  "--entry",  "--size",
                                                 "--dump-frames", "--every", "--frames", "--input",
                                                 "--answers",     "--audio", "--join",   "--player", "--microphone"};
        bool known = name == "--store" || name == "--social-server" || name == "--social-web" ||
                     name == "--ad-server" || name == "--ad-analytics";
        for (const char* option : kWithValue)
            if (name == option) known = true;
        if (!known) return fail("unknown option '" + name + "' (see --help)");
        // Comes after the unknown-option check, so a mistyped last argument is reported as unknown
        // and not as lacking a value.
        if (i + 1 >= argc) return fail("option " + name + " needs a value");
        // The next argument is taken as the value whatever it looks like, even when it begins with
        // dashes. Moving i keeps the loop from reading it as an option.
        std::string value = argv[++i];
        long number = 0;
        if (name == "--bundle") {
            bundle = value;
        } else if (name == "--home") {
            home = value;
        } else if (name == "--entry") {
            entry = value;
        } else if (name == "--size") {
            if (!ReadSize(value, width, height))
                return fail("--size wants WxH in pixels (1 to 8192), not '" + value + "'");
        } else if (name == "--dump-frames") {
            dumpFrames = value;
        } else if (name == "--every") {
            if (!ReadNumber(value, 1, 1000000, number))
                return fail("--every wants a whole number from 1, not '" + value + "'");
            // The upper limit of 1000000 makes the narrowing to int lossless.
            every = static_cast<int>(number);
        } else if (name == "--frames") {
            if (!ReadNumber(value, 1, 100000000, number))
                return fail("--frames wants a whole number from 1, not '" + value + "'");
            frames = number;
        } else if (name == "--input") {
            input = value;
        } else if (name == "--answers") {
            answers = value;
        } else if (name == "--store") {
            store = value;
        } else if (name == "--social-server") {
            if (!ValidSocialServer(value))
                return fail("--social-server wants an https URL (http only to 127.0.0.1 or localhost), not '" +
                            value + "'");
            socialServer = value;
        } else if (name == "--social-web") {
            // The log-in pages take passwords: the same rule as the REST address.
            if (!ValidSocialServer(value))
                return fail("--social-web wants an https URL (http only to 127.0.0.1 or localhost), not '" +
                            value + "'");
            // Ends in exactly the slash it had or gets one, so page paths can be appended
            // directly. back() is valid because the check above refuses an empty value.
            socialWeb = value.back() == '/' ? value : value + "/";
        } else if (name == "--ad-server" || name == "--ad-analytics") {
            // Both ad options share this branch: name goes into the message and picks the field at
            // the end.
            if (!ValidAdServer(value))
                return fail(name + " wants an https URL (http only to 127.0.0.1 or localhost), not '" + value + "'");
            // The ad client adds its own paths after a bare host.
            while (value.size() > 1 && value.back() == '/')
                value.pop_back();
            (name == "--ad-server" ? adServer : adAnalytics) = value;
        } else if (name == "--join") {
            if (!ValidJoin(value))
                return fail("--join wants HOST:PORT (a host name or address and a port from 1 to 65535), not '" +
                            value + "'");
            join = value;
        } else if (name == "--player") {
            if (value != "1" && value != "2") return fail("--player wants 1 or 2, not '" + value + "'");
            // The value is exactly "1" or "2" here, so subtracting '0' gives 1 or 2. The checks
            // after the loop read 0 as no seat given.
            player = value[0] - '0';
        } else if (name == "--microphone") {
            microphone = value;
        } else if (name == "--audio") {
            if (!ValidAudio(value)) return fail("--audio wants sdl, wav:FILE or none, not '" + value + "'");
            audio = value;
        }
    }
    // A seat means nothing without a game to sit in, and the reverse.
    if (!join.empty() && !player) return fail("--join needs --player 1 or 2");
    // This pair is checked after the loop, so --join and --player may come in either order.
    if (player && join.empty()) return fail("--player needs --join HOST:PORT");
    // A folder still empty at this point takes the caller's default, so an empty value on the
    // command line has the same effect as leaving the option out.
    if (bundle.empty()) bundle = defaultBundle;
    if (home.empty()) home = defaultHome;
    // Trailing slashes go, from defaults too, so a path can be joined with one slash: "data/app//"
    // becomes "data/app". The size test keeps the root folder "/" from becoming empty.
    while (bundle.size() > 1 && bundle.back() == '/')
        bundle.pop_back();
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    return 0;
}

// Written by hand and not built from the tables in Parse: an option, range or rule changed there
// has to be changed here as well.
std::string ZQXShellOptions::Usage() {
    return "Usage: zqx [options]\n"
           "Runs the ZQX engine on an application bundle.\n"
           "\n"
           "  --bundle DIR       application bundle: config.xml, Brevalt.png, res/, cache/\n"
           "                     (default: the sample bundle)\n"
           "  --home DIR         home folder for Documents/save, Documents/cache and\n"
           "                     Documents/temp (default: $XDG_DATA_HOME/zqx)\n"
           "  --entry URL        entry page (default: dod://res/Trelk/ui_login.zml)\n"
           "  --size WxH         backing size in pixels (default: 320x480, portrait)\n"
           "  --headless         no window: draw off screen (also when there is no display);\n"
           "                     the engine clock moves by one frame period per frame, so\n"
           "                     every run of a page gives the same frames\n"
           "  --realtime         headless runs keep the wall clock instead\n"
           "  --frame-cost       at the end, log the largest CPU time a frame took on the\n"
           "                     engine thread, and the largest time it held the thread\n"
           "                     apart from waiting for a core (other processes' load\n"
           "                     moves neither)\n"
           "  --frames N         end the run after N frames\n"
           "  --dump-frames DIR  write frames as DIR/frame-NNNNN.png; frame 0 is the\n"
           "                     splash picture, when the bundle has one\n"
           "  --every K          with --dump-frames, write frames K, 2K, 3K, ... only\n"
           "  --input FILE       scripted input, one event a line:\n"
           "                       <frame> down|move|up <x> <y> [<touch>]\n"
           "                       <frame> keydown|keyrepeat|keyup <code>|<name>\n"
           "                       <frame> key <name>   a press: up, down, left, right,\n"
           "                                    select, back, enter, escape, tab, ...\n"
           "                       <frame> text <text>  type the rest of the line\n"
           "                       <frame> tilt <x> <y> <z>\n"
           "                       <frame> pause|resume|quit\n"
           "                       <frame> wait <text>  the lines after it wait until a\n"
           "                                    log line holds text\n"
           "  --answers FILE     answers to dialogs, one line per dialog in order:\n"
           "                       <button>           press button <button> (0 is the first)\n"
           "                       <button> <text>    type <text>, then press <button>\n"
           "                       dismiss            close without a button\n"
           "                     a dialog with no answer left is dismissed and logged\n"
           "                     (in a window, dialogs with no answer left are shown)\n"
           "  --audio sdl|wav:FILE|none\n"
           "                     sound output: the sound card, a WAV file, or nothing\n"
           "                     (default: sdl in a window, none headless)\n"
           "  --microphone FILE  a WAV file the recorder hears instead of the sound card,\n"
           "                     from its start as the engine clock moves, then silence\n"
           "                     (headless runs record nothing without it)\n"
           "  --store FILE       enable the scripted store (without it every payment is\n"
           "                     refused); one line per outcome:\n"
           "                       <product id> purchased [<receipt>|hex:<bytes>]\n"
           "                       <product id> failed|restored\n"
           "  --tilt-keys        Shift+arrow keys tilt the device instead of being keys\n"
           "  --social-server URL\n"
           "                     REST address of the social network (\"SocialNet\"):\n"
           "                     https, or http to 127.0.0.1 or localhost (a test server)\n"
           "  --social-web URL   web site of the social network's log-in, permission and\n"
           "                     feed pages; https, or http to 127.0.0.1 or localhost\n"
           "  --ad-server URL    the ad network's server (ad requests, banners, icons);\n"
           "                     https, or http to 127.0.0.1 or localhost\n"
           "  --ad-analytics URL where the ad client records the visits of its landing\n"
           "                     pages (the same rule)\n"
           "  --join HOST:PORT   join a two-player game through the relay at HOST:PORT\n"
           "                     (zqx-relay); pages read it as System.getProperty(\"JoinAddress\")\n"
           "  --player 1|2       this window's seat in that game (\"JoinPlayer\"); both\n"
           "                     options or neither\n"
           "  --help             this text\n"
           "\n"
           "Exit status: 0 on a clean exit (the frames ran out, the input script ended,\n"
           "the window closed, or the game called exitApp()); 2 for a bad option or an\n"
           "unreadable file; 1 when the bundle is missing or no OpenGL ES 1.1 context\n"
           "can be made; 3 when the entry page, or one switchApp or appBack loaded,\n"
           "failed to load, or a page's 3D world took too long to draw (its alert is\n"
           "logged);\n"
           "128 + the signal's number when SIGINT or SIGTERM stopped it (130, 143),\n"
           "after the frames and sound written so far were flushed.\n";
}

// Null until SetActive has been called, and again after SetActive(nullptr), so callers must test
// it.
const ZQXShellOptions* ZQXShellOptions::Active() {
    return gActive;
}

// Keeps the pointer without a copy or a lock: later changes to the object show through Active at
// once.
void ZQXShellOptions::SetActive(const ZQXShellOptions* options) {
    gActive = options;
}
