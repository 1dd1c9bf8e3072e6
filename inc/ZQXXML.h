#pragma once
#include <cstdint>
#include <cstddef>

#include "ZQXObject.h"
#include "ZQXString.h"

class ZQXHashTable;
class ZQXHashEnum;
struct ZQXXMLCursor;
struct ZQXXMLScratch;
class ZQXXMLStore;

// Node kinds. Every node but an element keeps its text where an element
// keeps its name (sName); code 4 is never used.
enum ZQXXMLNodeType {
    ZQXXML_ELEMENT = 0, // the document root too
    ZQXXML_PI = 1,      // text between "<?" and "?>"
    ZQXXML_COMMENT = 2, // text between "<!--" and "-->"
    ZQXXML_TEXT = 3,    // a text run, entities decoded
    ZQXXML_CDATA = 5,   // text between "<![CDATA[" and "]]>"
};

// One node of the engine's read-only XML tree. A parent holds one reference
// on each child; sibling and parent links are not counted. Attributes live
// in a 4-bucket hash table (names to ZQXString values), so enumeration
// follows bucket order, not the order of the text. The parser keeps the
// attributes it reads in one compact block per node and fills the table
// from it, in the order of the text, when an attribute is first asked for:
// most nodes of a large document are never asked.
//
// A parse takes its nodes and their attribute blocks from one store of large
// blocks (ZQXXMLStore.h) rather than from the heap one by one; a node made
// with Create() is an ordinary heap block. A node kept past its document
// keeps the store. Names and texts are ordinary strings, each one block of
// exactly its length.
class ZQXXMLNode : public ZQXObject {
public:
    int32_t iType = ZQXXML_ELEMENT;
    // An element's name; the text of every other node.
    ZQXString sName;
    ZQXXMLNode* lpParent = nullptr;
    ZQXXMLNode* lpChild = nullptr;
    ZQXXMLNode* lpNext = nullptr;
    ZQXXMLNode* lpPrev = nullptr;

    ZQXXMLNode() = default;
    ZQXXMLNode(const ZQXXMLNode&) = delete;
    ZQXXMLNode& operator=(const ZQXXMLNode&) = delete;
    static ZQXXMLNode* Create();

    ZQXXMLNode* GetChild() { return lpChild; }
    ZQXXMLNode* GetNextNode() { return lpNext; }

    // Null without attributes; otherwise the table's enumerator, which the
    // caller ends with Close().
    ZQXHashEnum* GetAttribEnum();
    // The attribute table; null without attributes.
    ZQXHashTable* Attribs();
    // 0 and the value when present; -1 and "" otherwise.
    int GetAttrib(const ZQXString& name, ZQXString& value);
    // A name already present keeps its entry and takes the new value.
    void SetAttrib(const ZQXString& name, const ZQXString& value);

    // Takes a reference on child and links it last; -1 for null or for a
    // child that already has a parent.
    int AppendChild(ZQXXMLNode* child);
    // Unlinks child and drops this node's reference; -1 when it is not a
    // child of this node.
    int RemoveChild(ZQXXMLNode* child);

    // Looks up a "/"-separated path of names below this node. Middle names
    // match elements only, the last name any node; an element whose subtree
    // holds no match is passed over for a later one of the same name.
    ZQXXMLNode* FindNode(const ZQXString& path);

    // Drops the children (a child nobody else holds goes with its whole
    // subtree), the links and the attributes. Deep trees are released without
    // recursion.
    void Free() override;
    void Releasei() override;
    ~ZQXXMLNode() override;

    // Appends the nodes read from the front of text until it is used up or
    // this node's own closing tag has been read; text keeps what is left.
    // Malformed text never fails: it yields some tree. Nesting depth is not
    // limited by the call stack.
    void ParseFmTxt(ZQXString& text);
    // Stores the attributes written in a start tag (the text after its name).
    // attributes keeps whatever was not read.
    void _attribution(ZQXString& attributes);

private:
    friend class ZQXXMLDocument;
    bool bStoreAttribs = false;    // lpReadAttribs lies in a store, not on the heap
    ZQXXMLStore* lpStore = nullptr; // holds this node's memory; null for a heap node
    ZQXXMLNode* lpLastChild = nullptr; // so that appending needs no walk
    ZQXHashTable* lpAttribs = nullptr; // made on first use
    // Attributes read but not yet in the table (ZQXXMLAttribution.cpp has
    // the layout); they come after the table's entries.
    void* lpReadAttribs = nullptr;

    // A node in the scratch's store (which the node counts on), linked last
    // below this one with the parent's reference as its only one; counted
    // against the parse's nodes. Null, the scratch's bRefused set, when the
    // store's block is refused.
    ZQXXMLNode* AppendNew(ZQXXMLScratch& scratch, int32_t type);
    // sName becomes the n units at units, in one block of exactly their size;
    // false, sName empty, when the block is refused (ZQXPageMem::Realloc).
    bool SetNameUnits(const unsigned short* units, int n);

    // Moves the read attributes into the table.
    void FillAttribs();

    // ParseFmTxt over a cursor: reads from its position on and leaves it
    // where reading stopped. The new nodes come from the scratch's store.
    void ParseCursor(ZQXXMLCursor& text, ZQXXMLScratch& scratch);
    // _attribution over the len units of a tag's attribute text; stop (when
    // given) gets the index where reading stopped.
    void ReadAttributes(const unsigned short* units, int len, ZQXXMLScratch& scratch, int* stop);

    // Unlinks every child, dropping this node's reference on each; children
    // whose count runs out are queued on dying (linked through lpNext) rather
    // than freed at once, so that releasing a deep tree never recurses.
    void DropChildren(ZQXXMLNode*& dying);
    void DropAttribs();
    // Tag readers: the cursor stands on a "<". Each consumes its markup.
    ZQXXMLNode* _tag_element(ZQXXMLCursor& text, ZQXXMLScratch& scratch);
    void _tag_pi(ZQXXMLCursor& text, ZQXXMLScratch& scratch);
    void _tag_comment(ZQXXMLCursor& text, ZQXXMLScratch& scratch);
    void _tag_cdata(ZQXXMLCursor& text, ZQXXMLScratch& scratch);
    // A leaf of that type holding the units [from, to) of units.
    void AppendLeaf(int32_t type, const unsigned short* units, int from, int to, ZQXXMLScratch& scratch);
    void AppendTextRun(const ZQXXMLCursor& text, int from, int to, bool trim, ZQXXMLScratch& scratch);
};

// A parsed XML text: a root node named "ROOT" whose children are the
// top-level nodes, plus the declaration and DOCTYPE of the last text that
// had them.
class ZQXXMLDocument : public ZQXObject {
public:
    ZQXString sDeclaration;
    ZQXString sDocType;
    ZQXXMLNode* lpRoot = nullptr;

    ZQXXMLDocument(const ZQXXMLDocument&) = delete;
    ZQXXMLDocument& operator=(const ZQXXMLDocument&) = delete;
    static ZQXXMLDocument* Create();

    ZQXXMLNode* GetRootNode() { return lpRoot; }

    // Replaces the root's children with the nodes of text: 0, or 1 when
    // the text holds more than mostNodes nodes (a page's text sized by
    // nothing else): the tree then holds the first mostNodes, as read. -1,
    // the tree empty, when a block of the parse does not fit the memory
    // limit or cannot be had (ZQXMemBudget::Refuse counts it).
    int ParseFmText(const ZQXString& text, int mostNodes = INT32_MAX);
    // A text a page handed what (a script function's name): at most
    // ZQXNesting::kMostItems nodes, as many as one call may build; a
    // longer text is cut there with one line (once for a read), naming
    // what and the script line. ParseFmText's answer; a text not parsed for
    // want of memory gets its line too.
    int ParsePageText(const ZQXString& text, const char* what);
    // Reads a whole file as UTF-8 and parses it. -1, with the tree
    // unchanged, when the file cannot be opened or read into memory.
    int ParseFmTextFile(const ZQXString& path);

    void Free() override;     // removes the root's children
    void Releasei() override; // deletes the document, releasing the root
    ~ZQXXMLDocument() override;

private:
    ZQXXMLDocument();
    // The store of the last parse, reused when none of its nodes lives on.
    ZQXXMLStore* lpStore = nullptr;
};

// Text filters of the parser, in place on a string (all read the text up to
// its first 0 unit).
//
// Splits source into the body (from its first "<" on, after the declaration
// and a DOCTYPE standing before the first element), rewriting CR LF and lone
// CR to LF and runs of "<" or ">" to entities ("<<" is one literal "<",
// "<<<" two). declaration and doctype are assigned only when found.
void zqxXMLProlog(const ZQXString& source, ZQXString& body, ZQXString& declaration, ZQXString& doctype);
// Decodes &lt; &gt; &quot; &apos; &amp; &nbsp; (to a plain space), in that
// order, then decimal and hexadecimal character references.
void zqxXMLEntity(ZQXString& s);
// Every LF and tab becomes a space.
void zqxXMLNormalize(ZQXString& s);
// Removes every LF, tab and space.
void zqxXMLStrip(ZQXString& s);
