/*
 * Scans HTML once from front to back and keeps the few pieces a web view needs, without building a
 * tree. Parse finds one tag after another, has Attributes split the text behind the tag's name,
 * and files the result by tag and id. Attribute values and the title go through DecodeEntities;
 * script bodies stay as written. Malformed input raises no error: an unclosed comment, title or
 * script runs to the end of the text.
 */
#include "UIWebPage.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "ZQXShellText.h"

namespace {

// The attributes of a tag's text after its name (name="v", name='v',
// name=v, or a bare name).
std::map<std::string, std::string> Attributes(const std::string& text) {
    std::map<std::string, std::string> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (std::isspace((unsigned char)text[i]) || text[i] == '/')) ++i;
        size_t start = i;
        while (i < text.size() && !std::isspace((unsigned char)text[i]) && text[i] != '=' && text[i] != '/') ++i;
        // No name here means the end of the text or a stray '='; stepping over it keeps the outer
        // loop moving.
        if (i == start) {
            ++i;
            continue;
        }
        std::string name = ZQXToLowerAscii(text.substr(start, i - start));
        while (i < text.size() && std::isspace((unsigned char)text[i])) ++i;
        std::string value;
        if (i < text.size() && text[i] == '=') {
            ++i;
            while (i < text.size() && std::isspace((unsigned char)text[i])) ++i;
            if (i < text.size() && (text[i] == '"' || text[i] == '\'')) {
                const char q = text[i++];
                size_t end = text.find(q, i);
                // An unclosed quote takes the rest of the tag's text; i then lands past the end,
                // which the loop conditions allow for.
                if (end == std::string::npos) end = text.size();
                value = text.substr(i, end - i);
                i = end + 1;
            } else {
                size_t s = i;
                while (i < text.size() && !std::isspace((unsigned char)text[i])) ++i;
                value = text.substr(s, i - s);
            }
        }
        out[name] = UIWebPage::DecodeEntities(value);
    }
    return out;
}

} // namespace

std::string UIWebPage::DecodeEntities(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        // A reference is short: its ';' is looked for only that far, or
        // a run of bare '&' would scan to the end once each.
        const size_t look = std::min(text.size(), i + 11);
        const size_t semi = static_cast<size_t>(std::find(text.begin() + i, text.begin() + look, ';') - text.begin());
        // With no ';' that near, the '&' is plain text and the scan goes on behind it: "a & b"
        // comes out unchanged.
        if (semi == look) {
            out += '&';
            continue;
        }
        const std::string name = text.substr(i + 1, semi - i - 1);
        long code = -1;
        if (name == "amp") code = '&';
        else if (name == "lt") code = '<';
        else if (name == "gt") code = '>';
        else if (name == "quot") code = '"';
        else if (name == "apos") code = '\'';
        else if (name.size() > 1 && name[0] == '#')
            code = name[1] == 'x' || name[1] == 'X' ? std::strtol(name.c_str() + 2, nullptr, 16)
                                                    : std::strtol(name.c_str() + 1, nullptr, 10);
        // Unknown names leave -1 here and a number without digits gives 0; both keep the '&' as
        // text. Refusing 0 also keeps NUL out of the result.
        if (code <= 0 || code > 0x10FFFF) {
            out += '&';
            continue;
        }
        // UTF-8 of the code point.
        if (code < 0x80) {
            out += char(code);
        } else if (code < 0x800) {
            // Two bytes: "&#233;" is 0xE9, so 0xC0 | 3 and 0x80 | 0x29 give C3 A9.
            out += char(0xC0 | (code >> 6)), out += char(0x80 | (code & 63));
        } else if (code < 0x10000) {
            out += char(0xE0 | (code >> 12)), out += char(0x80 | ((code >> 6) & 63)), out += char(0x80 | (code & 63));
        } else {
            out += char(0xF0 | (code >> 18)), out += char(0x80 | ((code >> 12) & 63));
            out += char(0x80 | ((code >> 6) & 63)), out += char(0x80 | (code & 63));
        }
        i = semi;
    }
    return out;
}

UIWebPage UIWebPage::Parse(const std::string& html) {
    UIWebPage page;
    // Tags are matched in the lowered copy while text is cut from html, so an index has to mean
    // the same place in both.
    const std::string lower = ZQXToLowerAscii(html);
    size_t i = 0;
    while ((i = html.find('<', i)) != std::string::npos) {
        if (html.compare(i, 4, "<!--") == 0) {
            size_t end = html.find("-->", i + 4);
            i = end == std::string::npos ? html.size() : end + 3;
            continue;
        }
        size_t end = html.find('>', i);
        if (end == std::string::npos) break;
        size_t nameEnd = i + 1;
        while (nameEnd < end && !std::isspace((unsigned char)html[nameEnd]) && html[nameEnd] != '/') ++nameEnd;
        // The name of an end tag comes out empty, as the scan stops at its '/', so it matches none
        // of the tags below.
        const std::string tag = lower.substr(i + 1, nameEnd - i - 1);
        const auto attrs = Attributes(html.substr(nameEnd, end - nameEnd));
        i = end + 1;
        if (tag == "title" || tag == "script") {
            // A '<' inside a title or script, as in "if (a<b)", opens no tag, so the scan jumps to
            // the closing one.
            const size_t close = lower.find("</" + tag, i);
            const std::string body = html.substr(i, close == std::string::npos ? std::string::npos : close - i);
            if (tag == "title")
                page.title = DecodeEntities(body);
            else if (!attrs.count("src"))
                page.scripts.push_back(body);
            i = close == std::string::npos ? html.size() : close;
            continue;
        }
        if (tag == "body") page.bodyAttributes = attrs;
        if (tag == "a" && attrs.count("href")) page.links.push_back(attrs.at("href"));
        auto id = attrs.find("id");
        // When an id occurs twice, the first element keeps it.
        if (id != attrs.end() && !id->second.empty() && !page.elements.count(id->second))
            page.elements[id->second] = {tag, attrs};
    }
    // Titles are shown on one line.
    std::string& t = page.title;
    std::replace_if(t.begin(), t.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
    size_t a = t.find_first_not_of(' '), b = t.find_last_not_of(' ');
    // Blanks only, or nothing, leave a at npos, and substr would throw on that.
    t = a == std::string::npos ? "" : t.substr(a, b - a + 1);
    return page;
}
