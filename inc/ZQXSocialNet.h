#pragma once

struct JSContext;

// The script-facing social-network client that a platform engine holds.
class ZQXSocialNet {
public:
    virtual ~ZQXSocialNet() = default;

    // Defines the global "SocialNet" in the runtime of cx; called at the end
    // of every script runtime start.
    virtual void InitJSClass(JSContext* cx) = 0;
    // Once per frame, before the generic engine frame: finished requests
    // call their script callbacks and are dropped.
    virtual void Update() = 0;
    // Before a script runtime goes (FreeJSEngine): calls in flight are
    // cancelled and every script value kept for them is dropped.
    virtual void FreeJSClass() {}
};
