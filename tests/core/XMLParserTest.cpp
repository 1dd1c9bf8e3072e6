// Trees the tolerant XML reader builds from well-formed and malformed text.
#include <gtest/gtest.h>

#include <string>

#include "XMLTestUtil.h"

namespace {

// In the expected trees an element is its name, then attributes in [ ] and children in { }. T, C,
// D and P mark text, comment, CDATA and processing instruction, each with its content in quotes.
struct TreeCase {
    const char* sName;
    std::string sText;
    std::string sTree; // DumpChildren of the root
};

class ParseTest : public testing::TestWithParam<TreeCase> {};

TEST_P(ParseTest, BuildsTree) {
    Doc d(GetParam().sText);
    EXPECT_EQ(d.Dump(), GetParam().sTree) << GetParam().sText;
}

// Three "<" in a row become two literal ones and a pair becomes one, so in "1<<<<b/>" the first
// three are text and the fourth opens the tag. An attribute name runs to the next "=" and its
// value is whatever the next quotes enclose: in k=1 m="2" the value of k is 2, and m is never
// seen. A closing tag that does not match the open element is read as an element: "</c>" inside b
// opens "/c", and the "</b>" after it nests there, since it does not close "/c" either.
INSTANTIATE_TEST_SUITE_P(
    Xml, ParseTest,
    testing::Values(
        TreeCase{"Empty", "", ""}, TreeCase{"Nested", "<a><b>x</b><c/></a>", "a{b{T\"x\"},c}"},
        TreeCase{"Bom", "\xEF\xBB\xBF<a/>", "a"}, TreeCase{"LeadingBlankLineAndJunk", "\n\njunk <a/>", "a"},
        TreeCase{"BlanksBetweenTagsGiveNoNode", "<a> <b/> \n\t <c/> </a>", "a{b,c}"},
        TreeCase{"TextRunsTrimmed", "<a>  x y \n<b/>\tz\t</a>", "a{T\"x y\",b,T\"z\"}"},
        TreeCase{"DeclarationThenElement", "<?xml v?>\n<a/>", "a"},
        // Text after the last tag is kept as written, blanks included.
        TreeCase{"TrailingLineBreak", "<?xml?>\n<a/>\n", "a,T\"\\n\""},
        TreeCase{"TrailingText", "<a/> tail ", "a,T\" tail \""},
        TreeCase{"TrailingTextInOpenElement", "<a> x ", "a{T\" x \"}"},
        TreeCase{"Nbsp", "<a>&nbsp;</a>", "a{T\" \"}"},
        TreeCase{"ZeroReferenceGivesNoNode", "<a> &#0; </a>", "a"},
        TreeCase{"DoubleBracket", "<a>x<<y</a>", "a{T\"x<y\"}"},
        TreeCase{"TripleBracket", "<a>x<<<y>>z</a>", "a{T\"x<<y>z\"}"},
        TreeCase{"FourBracketsOpenATag", "<a>1<<<<b/>2</a>", "a{T\"1<<\",b,T\"2\"}"},
        TreeCase{"BracketsInAttribute", "<a k=\"x<<y>>z\"/>", "a[k=x<y>z]"},
        TreeCase{"BracketsInCdataStayEntities", "<a><![CDATA[x<<y]]></a>", "a{D\"x&lt;y\"}"},
        TreeCase{"CrLfAndLoneCr", "<a>1\r\n2\r3<!--4\r\n5\r6--></a>", "a{T\"1\\n2\\n3\",C\"4\\n5\\n6\"}"},
        TreeCase{"CommentPiCdataAsWritten", "<a><!-- &lt; --><?p &amp;?><![CDATA[&lt;<b>]]></a>",
                 "a{C\" &lt; \",P\"p &amp;\",D\"&lt;<b>\"}"},
        TreeCase{"EmptyPi", "<?>", "P\"\""}, TreeCase{"EmptyComment", "<!---->", "C\"\""},
        TreeCase{"TopLevelSiblingsAndText", "<a/>x<b/>", "a,T\"x\",b"},
        TreeCase{"DeclarationNotFirstIsPi", "<a/><?xml v?>", "a,P\"xml v\""},
        TreeCase{"NumericReferences", "<a>&#65;&#x41;&#X41;[&#;]</a>", "a{T\"AAA[]\"}"},
        TreeCase{"OverlongReferenceKept", "<a>&#123456789012;&#66;</a>", "a{T\"&#123456789012;B\"}"},
        TreeCase{"EntitiesDecodedOnce", "<a>&amp;lt; &amp;#65; &#38;#66;</a>", "a{T\"&lt; A B\"}"},
        // Attributes.
        TreeCase{"Attributes", "<a k=\"1\" m='2'/>", "a[k=1,m=2]"},
        TreeCase{"AttributeBlanks", "<a\n k = \"1\"\tm\n=\n'2'\n/>", "a[k=1,m=2]"},
        TreeCase{"AttributeEntities", "<a k=\"&lt;&#65;&quot;\"/>", "a[k=<A\"]"},
        TreeCase{"ReferencesBeyondBmpArePairs", "<a>&#x1F600;&#x110000;&#128512;</a>",
                 "a{T\"\\uD83D\\uDE00\\uD83D\\uDE00\"}"},
        TreeCase{"AttributeValueLineFeedBecomesSpace", "<a k=\"x\ny\tz\"/>", "a[k=x y z]"},
        TreeCase{"QuotesInsideOtherQuotes", "<a k='say \"hi\"' m=\"it's\"/>", "a[k=say \"hi\",m=it's]"},
        TreeCase{"UnquotedTakesNextQuotedValue", "<a k=1 m=\"2\"/>", "a[k=2]"},
        TreeCase{"LaterDuplicateWins", "<a k=\"1\" k=\"2\"/>", "a[k=2]"},
        TreeCase{"NameWithoutEqualsJoinsNext", "<a k m=\"1\"/>", "a[km=1]"},
        TreeCase{"AttributeWithoutEqualsEndsList", "<a m=\"1\" k n/>", "a[m=1]"},
        TreeCase{"EqualsWithoutQuoteStoresNothing", "<a m=1/>", "a"},
        TreeCase{"UnclosedQuoteStoredEmpty", "<a k=\"x/>", "a[k=]"},
        TreeCase{"GreaterThanInsideValueEndsTag", "<a k=\"x>y\">z</a>", "a[k=]{T\"y\">z\"}"},
        // A quote before its "=" names one attribute; that "=" is not reused.
        TreeCase{"QuoteBeforeEquals", "<a 'x' b=\"y\"/>", "a['x'b=x]"},
        // Malformed structure.
        TreeCase{"MismatchedCloseNests", "<a><b></c></b></a>", "a{b{/c{/b{/a}}}}"},
        TreeCase{"CloseWithBlankIsAnElement", "<a></a ><b/>", "a{/a{b}}"},
        TreeCase{"OtherMarkupIsAnElement", "<a/><!DOCTYPE x><b/>", "a,!DOCTYPE{b}"},
        TreeCase{"DocTypeInCommentStays", "<a><!--<!DOCTYPE x>--><b/></a>", "a{C\"<!DOCTYPE x>\",b}"},
        TreeCase{"DocTypeInCdataStays", "<a>1<![CDATA[<!DOCTYPE x>]]>2</a>",
                 "a{T\"1\",D\"<!DOCTYPE x>\",T\"2\"}"},
        TreeCase{"DocTypeInPrologDropsWhatPrecedes", "<!--c--><?p?><!DOCTYPE d><a/>", "a"},
        TreeCase{"RootCloseEndsReading", "<a/></ROOT><b/>", "a"},
        TreeCase{"MissingCloseEndsAtTextEnd", "<a><b>x", "a{b{T\"x\"}}"},
        TreeCase{"UnclosedStartTagEndsReading", "<a>x<b k=\"1\"", "a{T\"x\"}"},
        TreeCase{"UnclosedCommentTakesRest", "<a><!-- x <b/>", "a{C\" x <b/>\"}"},
        TreeCase{"UnclosedCdataTakesRest", "<a><![CDATA[ x", "a{D\" x\"}"},
        TreeCase{"UnclosedPiTakesRest", "<a><?p x", "a{P\"p x\"}"},
        TreeCase{"LoneBracketAtEnd", "<a/><", "a"}, TreeCase{"EmptyNames", "<>x</>", "{T\"x\"}"}),
    [](const testing::TestParamInfo<TreeCase>& info) { return std::string(info.param.sName); });

// The line breaks around the DOCTYPE belong to the prolog and leave no text node before a.
TEST(XmlParse, KeepsDeclarationAndDocType) {
    Doc d("<?xml version=\"1.0\"?>\r\n<!DOCTYPE a [<!ENTITY e \"x\">]>\r\n<a/>");
    EXPECT_EQ(Escaped(d->sDeclaration), "<?xml version=\"1.0\"?>");
    EXPECT_EQ(Escaped(d->sDocType), "<!DOCTYPE a [<!ENTITY e \"x\">]>");
    EXPECT_EQ(d.Dump(), "a");
}

// A text that is the document's own declaration or DOCTYPE string is read
// whole even though the reading overwrites that string.
TEST(XmlParse, OwnPrologStringsAsTheText) {
    Doc d("<?xml v?><!DOCTYPE a><a/>");
    d->ParseFmText(d->sDeclaration);
    EXPECT_EQ(Escaped(d->sDeclaration), "<?xml v?>");
    // Once the declaration is taken off, nothing is left as the body, so the old tree gives way to
    // an empty one.
    EXPECT_EQ(d.Dump(), "");
    d->ParseFmText(Z("<!DOCTYPE b><b/>"));
    d->ParseFmText(d->sDocType);
    EXPECT_EQ(Escaped(d->sDocType), "<!DOCTYPE b>");
    EXPECT_EQ(d.Dump(), "");
}

// Nodes kept past a new parse or past their document keep their names,
// texts and attributes, while the new tree is read as usual.
TEST(XmlParse, KeptNodesOutliveReparseAndDocument) {
    // The document is created directly rather than through Doc because it has to be released in
    // the middle of the test, before the nodes kept from it.
    auto* d = ZQXXMLDocument::Create();
    d->ParseFmText(Z("<a k=\"v&amp;\"><b>text &lt;1&gt;</b><!--c--></a>"));
    ZQXXMLNode* a = d->GetRootNode()->GetChild();
    ZQXXMLNode* text = a->GetChild()->GetChild();
    // The text node needs a reference of its own: it hangs below b, which goes away when a is
    // released further down.
    ++a->iRefCount;
    ++text->iRefCount;
    // If the kept nodes shared memory with the document, repeated parsing could write over their
    // strings, and the checks after the loop would show it.
    for (int i = 0; i < 3; ++i) {
        d->ParseFmText(Z("<x y=\"1\">new text</x>"));
        EXPECT_EQ(DumpChildren(d->GetRootNode()), "x[y=1]{T\"new text\"}");
    }
    d->Release();
    EXPECT_EQ(a->lpParent, nullptr);
    EXPECT_EQ(DumpNode(a), "a[k=v&]{b{T\"text <1>\"},C\"c\"}");
    a->Release();
    EXPECT_EQ(Escaped(text->sName), "text <1>");
    // The 14 units of "text &lt;1&gt;" decode to 8.
    EXPECT_EQ(text->sName.Len(), 8);
    // Decoded before it is stored: the string's block is of its own length.
    EXPECT_EQ(text->sName.iText.iArrayMax, text->sName.iText.iArrayNum);
    text->Release();
}

// The children are replaced by every parse, but the declaration and the DOCTYPE change only when
// the new text brings its own. A caller that reuses a document can therefore still find the prolog
// of an earlier text.
TEST(XmlParse, SecondTextReplacesChildrenAndKeepsPrologWhenAbsent) {
    Doc d("<?xml v?><!DOCTYPE a><a/><b/>");
    d->ParseFmText(Z("<c/>"));
    EXPECT_EQ(d.Dump(), "c");
    EXPECT_EQ(Escaped(d->sDeclaration), "<?xml v?>");
    EXPECT_EQ(Escaped(d->sDocType), "<!DOCTYPE a>");
    d->ParseFmText(Z("<?xml w?><d/>"));
    EXPECT_EQ(Escaped(d->sDeclaration), "<?xml w?>");
    EXPECT_EQ(d.Dump(), "d");
}

// The name must be set before the call, because reading ends at the closing tag that matches it.
// The argument is used up as it is read, so on return it holds what follows "</a>", ready for the
// caller to go on with.
TEST(XmlParse, ParseFmTxtStopsAtOwnCloseAndLeavesTheRest) {
    ZQXXMLNode* n = ZQXXMLNode::Create();
    n->sName = "a";
    ZQXString text = Z("<b/>x</a><c/>");
    n->ParseFmTxt(text);
    EXPECT_EQ(DumpChildren(n), "b,T\"x\"");
    EXPECT_EQ(Escaped(text), "<c/>");
    n->Release();
}

TEST(XmlParse, AttributionStoresPairs) {
    ZQXXMLNode* n = ZQXXMLNode::Create();
    ZQXString attrs = Z("k=\"1\" m='&amp;' x");
    n->_attribution(attrs);
    EXPECT_EQ(DumpNode(n), "[k=1,m=&]");
    // Each stored pair is cut off the front of the text. The last piece has no "=", so it stores
    // nothing and stays behind.
    EXPECT_EQ(Escaped(attrs), " x");
    n->Release();
}

// Depth of the chain of first children below the root.
int ChainDepth(ZQXXMLNode* root) {
    int depth = 0;
    for (ZQXXMLNode* n = root->GetChild(); n && n->iType == ZQXXML_ELEMENT; n = n->GetChild())
        ++depth;
    return depth;
}

std::string Repeat(const std::string& s, int n) {
    std::string out;
    out.reserve(s.size() * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

TEST(XmlParse, DeepNestingParsesAndReleasesWithoutRecursion) {
    const int depth = 100000;
    // The b at the end checks the way back up: it becomes the sibling of the outermost a only if
    // each of the 100,000 closing tags closed exactly one level.
    Doc d(Repeat("<a>", depth) + "x" + Repeat("</a>", depth) + "<b/>");
    EXPECT_EQ(ChainDepth(d.Root()), depth);
    ZQXXMLNode* last = d.Root()->GetChild();
    EXPECT_EQ(last->GetNextNode()->sName, Z("b"));
    d->ParseFmText(Z("<c/>")); // releases the deep tree
    EXPECT_EQ(d.Dump(), "c");
}

TEST(XmlParse, RepeatedStrayClosingTagsNestAndRelease) {
    const int n = 100000;
    // With no a open, the first "</a>" becomes an element named "/a". The next one does not close
    // it, since that would take "<//a>", so it nests inside, and so on to a chain of 100,000
    // elements, which is released at the end of the test.
    Doc d(Repeat("</a>", n));
    EXPECT_EQ(ChainDepth(d.Root()), n);
    EXPECT_EQ(d.Root()->GetChild()->sName, Z("/a"));
}

// A start tag with 80,000 attributes (a repeated name keeps its entry and
// takes the last value): every answer and the walk order are those of the
// node's four buckets filled in the order of the text.
TEST(XmlParse, ManyAttributesKeepTheirAnswersAndOrder) {
    const int n = 80000;
    std::string text = "<a";
    for (int i = 0; i < n; ++i)
        text += " k" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    text += " k7=\"last\"/>";
    Doc d(text);
    ZQXXMLNode* a = d.Root()->GetChild();
    ASSERT_NE(a, nullptr);
    // The text holds 80,001 attributes, but the second k7 only changes the value of the entry
    // already there.
    EXPECT_EQ(a->Attribs()->iItemNum, n);
    ZQXString value;
    EXPECT_EQ(a->GetAttrib(Z("k7"), value), 0);
    EXPECT_EQ(U8(value), "last");
    EXPECT_EQ(a->GetAttrib(Z("k79999"), value), 0);
    EXPECT_EQ(U8(value), "79999");
    EXPECT_EQ(a->GetAttrib(Z("k80000"), value), -1);

    // The expected order is worked out apart from the node: each name goes into the bucket given
    // by its hash modulo 4, in the order of the text, and the buckets are then joined from 0 to 3.
    // The repeated k7 is not added again, as it keeps its first place.
    std::vector<std::string> want[4];
    for (int i = 0; i < n; ++i) {
        const std::string name = "k" + std::to_string(i);
        want[Z(name).HashCode() % 4].push_back(name);
    }
    std::vector<std::string> walk, wanted;
    for (const auto& bucket : want)
        wanted.insert(wanted.end(), bucket.begin(), bucket.end());
    ZQXHashEnum* e = a->GetAttribEnum();
    for (; e && e->Key(); e->Next())
        walk.push_back(U8(e->Key()->ToString()));
    if (e) e->Close();
    EXPECT_EQ(walk, wanted);
}

// The scans compare eight units at a time: markup, line ends and brackets
// are found at every offset of those steps.
TEST(XmlParse, MarkupIsFoundAtEveryOffset) {
    // Lengths from 0 to 19 put the markup at each of the eight offsets, with up to two full steps
    // of eight before it. For k = 3 the tree is a[b=yyy1]{T"yyy",D"xxx",T"yyy<z"}.
    for (int k = 0; k < 20; ++k) {
        const std::string x(static_cast<size_t>(k), 'x');
        const std::string y(static_cast<size_t>(k), 'y');
        Doc d(x + "<a b=\"" + y + "1\">" + y + "\r\n<![CDATA[" + x + "]]>" + y + "<<z</a>");
        // Text before the first "<" is no part of the body.
        const std::string run = k ? "T\"" + y + "\"," : "";
        // With k = 0 only the line end stands before the CDATA section, and blanks between tags
        // give no node, so the first text run is left out of the expected tree.
        EXPECT_EQ(d.Dump(), "a[b=" + y + "1]{" + run + "D\"" + x + "\",T\"" + y + "<z\"}") << k;
    }
}

// Attributes read from the text come before those set later; a second
// attribute text read into the same node comes after the first.
TEST(XmlParse, ReadAttributesComeBeforeLaterOnes) {
    Doc d("<a k=\"1\" m=\"2\"/><b/>");
    ZQXXMLNode* a = d.Root()->GetChild();
    a->SetAttrib(Z("k"), Z("3"));
    a->SetAttrib(Z("z"), Z("4"));
    EXPECT_EQ(DumpNode(a), "a[k=3,m=2,z=4]");
    // Setting k again replaced the value read from the text, so there are three entries and not
    // four.
    EXPECT_EQ(a->Attribs()->iItemNum, 3);
    ZQXXMLNode* b = a->GetNextNode();
    // An element without attributes has no table at all, so both calls return null and callers
    // must check before using the result.
    EXPECT_EQ(b->Attribs(), nullptr);
    EXPECT_EQ(b->GetAttribEnum(), nullptr);

    ZQXXMLNode* n = ZQXXMLNode::Create();
    ZQXString first = Z("k='1' m='1'");
    ZQXString second = Z("k='2' n='3'");
    n->_attribution(first);
    n->_attribution(second);
    // The second text is merged into the first: k takes the new value, m is left as it was and n
    // is added.
    EXPECT_EQ(DumpNode(n), "[k=2,m=1,n=3]");
    ZQXString value;
    EXPECT_EQ(n->GetAttrib(Z("k"), value), 0);
    EXPECT_EQ(U8(value), "2");
    n->Release();
}

} // namespace
