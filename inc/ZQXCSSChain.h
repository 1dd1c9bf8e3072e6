#pragma once
#include <jsapi.h>

// Style inheritance through a description's "CSS" / "css" key: a style
// object is merged into the description (keys it already has win), an array
// applies its styles in order, and a merged style's own "css" is followed in
// turn. What a style given by name stands for, and how deep a chain may go,
// belong to whoever applies it: 3D and game descriptions take style objects
// only, a page's items also take the names of the page's styles.
class ZQXCSSChain {
public:
    explicit ZQXCSSChain(int maxDepth) : iMaxDepth(maxDepth) {}
    virtual ~ZQXCSSChain() = default;

    // Follows obj's chain: 0, or -1 / -2 when reading "CSS" / "css" failed.
    int Apply(JSContext* cx, JS::HandleObject obj, int depth = 0);

protected:
    // Applies style (a name, a style object or a list of them) to obj, then
    // each merged style's own chain.
    void Follow(JSContext* cx, JS::HandleObject obj, JS::HandleValue style, int depth);

    // Whether a text in "css" names a style (otherwise it is left in place).
    virtual bool TakesNames() const { return false; }
    // The style a name stands for, or null (unknown, or already applied in
    // this chain: the name is then not followed again).
    virtual JSObject* Named(JSContext*, JS::HandleValue) { return nullptr; }
    // Past the depth: says so; the rest of the chain is not applied.
    virtual void TooDeep(JSContext* cx) = 0;

    const int iMaxDepth;
};
