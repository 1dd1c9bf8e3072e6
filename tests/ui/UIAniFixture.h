#pragma once
// Tweens and collision participants over a running UI environment, under a
// frozen test clock. Items are divisions placed by hand (no automatic
// placement), so a tween alone decides where they stand; scripts reach them
// as globals.
#include <js/PropertyAndElement.h>

#include "UIFixture.h"
#include "ZQXDate.h"
#include "ZQXUIAni.h"

class UIAniFixture : public UIFixture {
protected:
    ZQXScopedClock clock{100000};

    void SetUp() override {
        UIFixture::SetUp();
        h.Step(); // the manager has seen its first update
        ASSERT_EQ("undefined", h.Eval("var log = []; undefined"));
    }

    ZQXUIAni* Ani() { return Env()->GetAni(); }

    // A division at (x, y) of size (w, h) in the root page, known to scripts
    // as `name`.
    ZQXUIDiv* Box(const std::string& name, int x, int y, int w, int h_, ZQXUIItem* father = nullptr) {
        ZQXUIDiv* d = Div();
        d->iAutoX = d->iAutoY = d->iAutoW = d->iAutoH = 0;
        d->SetPos(x, y);
        d->SetSize(w, h_);
        Add(father ? father : root, d);
        Expose(name, d);
        return d;
    }
    void Expose(const std::string& name, ZQXUIItem* item) {
        JSContext* cx = CX();
        JS::RootedObject global(cx, JS::CurrentGlobalOrNull(cx));
        JS::RootedValue v(cx, JS::ObjectOrNullValue(item->GetJSObject(1)));
        ASSERT_TRUE(JS_SetProperty(cx, global, name.c_str(), v));
    }
    // One frame that lasts ms on the test clock.
    void Frame(int ms = 16) {
        ZQXDate::AdvanceTime(ms);
        h.Step();
    }
    std::string Pos(ZQXUIItem* item) {
        ZQXPoint p;
        item->GetPos(p);
        return std::to_string(p.x) + "," + std::to_string(p.y);
    }
    int Running() {
        int n = 0;
        for (ZQXUIAniLink* a = Ani()->iAniList.lpHead; a; a = ZQXTLinkList<ZQXUIAniLink>::NextOf(a))
            ++n;
        return n;
    }
    std::string Log() { return h.Eval("log.join(' ')"); }
};
