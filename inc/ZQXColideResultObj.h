#pragma once

class JSObject;

// Anything a collision query can hit (a ground, a game unit) hands the
// query's owner the script object that stands for it in collision results.
class ZQXColideResultObj {
public:
    virtual JSObject* GetColideResultJSObj() = 0;

protected:
    ~ZQXColideResultObj() = default;
};
