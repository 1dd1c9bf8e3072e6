#pragma once
#include <map>
#include <string>
#include <vector>

// What the web view keeps of an HTML document: the title, the body's
// attributes, the elements that have an id (tag and attributes), the
// links, and the inline scripts in document order. Nothing is laid out.
struct UIWebPage {
    struct Element {
        std::string tag;
        std::map<std::string, std::string> attributes;
    };
    std::string title;
    std::map<std::string, std::string> bodyAttributes;
    std::map<std::string, Element> elements; // by id
    std::vector<std::string> links;          // href of each <a>, in order
    std::vector<std::string> scripts;        // inline <script> bodies (those with src are skipped)

    static UIWebPage Parse(const std::string& html);
    // "&amp;", "&lt;", "&gt;", "&quot;", "&#39;" and numeric references.
    static std::string DecodeEntities(const std::string& text);
};
