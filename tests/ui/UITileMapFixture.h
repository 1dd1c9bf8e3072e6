#pragma once
// Tile maps in a running UI environment: map definitions written as
// little-endian 16-bit words and handed to the resource library, tile
// pictures, and the map's script object as a global.
#include <initializer_list>
#include <string>
#include <vector>

#include <js/PropertyAndElement.h>

#include "UIFixture.h"
#include "ZQXImage.h"
#include "ZQXStream.h"
#include "ZQXUITileMap.h"
#include "ZQXUITileMapLayer.h"

// A map definition's words, built field by field.
struct MapDefWords {
    std::vector<int> w;
    MapDefWords& Add(std::initializer_list<int> words) {
        w.insert(w.end(), words);
        return *this;
    }
    MapDefWords& Add(int word, int times) {
        w.insert(w.end(), times, word);
        return *this;
    }
    // reserved, mapw, maph, cellw, cellh
    static MapDefWords Head(int mapw, int maph, int cellw, int cellh) {
        MapDefWords d;
        d.Add({0, mapw, maph, cellw, cellh});
        return d;
    }
    // The words as a file: each the low 16 bits, low byte first.
    std::string Bytes() const {
        std::string b;
        for (int v : w) {
            b.push_back(static_cast<char>(v & 0xFF));
            b.push_back(static_cast<char>((v >> 8) & 0xFF));
        }
        return b;
    }
    // The file, or its first bytes, in a buffer.
    ZQXDataBuf* Buffer(size_t bytes = size_t(-1)) const {
        std::string b = Bytes();
        if (bytes < b.size()) b.resize(bytes);
        ZQXDataBuf* buf = ZQXDataBuf::Create();
        if (!b.empty()) buf->PackData(b.data(), static_cast<int>(b.size()));
        buf->Rewind();
        return buf;
    }
};

class TileMapFixture : public UIFixture {
protected:
    // A tile map made from literal (one reference held by the root page).
    ZQXUITileMap* Map(const std::string& literal, const char* global = "m") {
        JS::RootedObject obj(CX(), Obj(literal));
        ZQXUITileMap* map = Add(root, ZQXUITileMap::Create(h.env));
        map->ApplyFrom(obj);
        Expose(map, global);
        return map;
    }
    void Expose(ZQXUITileMap* map, const char* global) {
        JS::RootedObject g(CX(), h.env->GetJSGlobalObj());
        JS::RootedObject o(CX(), map->GetJSObject(1));
        ASSERT_TRUE(o);
        ASSERT_TRUE(JS_DefineProperty(CX(), g, global, o, JSPROP_ENUMERATE));
    }
    // A memory picture for the library's request of res://app/name.
    void ServeImage(const std::string& name, int w = 32, int h_ = 16) {
        ZQXRawImage* pic = ZQXRawImage::Create();
        pic->Reset(w, h_, ZQXImage::ARGB8888, 0);
        h.resLib->Complete("res://app/" + name, pic);
        pic->Release();
    }
    void ServeDef(const std::string& name, const MapDefWords& def, size_t bytes = size_t(-1)) {
        ZQXDataBuf* buf = def.Buffer(bytes);
        h.resLib->Complete("res://app/" + name, buf, 0);
        buf->Release();
    }
    int Requests(const std::string& url) {
        int n = 0;
        for (const FakeResLib::Request& r : h.resLib->requests)
            if (r.url == url) ++n;
        return n;
    }
};
