#pragma once
#include <cstdint>

#include "ZQXArrays.h"
#include "ZQXObject.h"
#include "ZQXString.h"

class ZQXEngine;

// The plug-in registry: a catalogue of the descriptor files "Plugin/*.xml"
// under the engine's root folder. A descriptor names a native library and an
// entry point, but native plug-in libraries are never loaded: every load
// reports failure (status 2) without touching the named file.
class ZQXPlugin : public ZQXObject {
public:
    // One registered description.
    class PluginItem {
    public:
        virtual const ZQXString& GetName() = 0;
        virtual const ZQXString& GetDescription() = 0;
        virtual int GetVersion() = 0;
        virtual int GetFlag() = 0;   // bit 0: load automatically
        virtual int GetStatus() = 0; // 0 not loaded, 1 loaded, 2 loading failed

    protected:
        ~PluginItem() = default;
    };

    // A new ZQXGenPlugin that has already scanned the folder once.
    static ZQXPlugin* Create(ZQXEngine* engine);

    // Rescans the folder; adds new names, replaces an item by a newer version,
    // keeps items whose files are gone. With autoLoad, loads flagged items.
    virtual void Refresh(bool autoLoad) = 0;
    // Loads every item whose flag has bit 0 set, in catalogue order.
    virtual void AutoLoad() = 0;
    // The first item with exactly this name, or null. Valid until the
    // catalogue next changes.
    virtual PluginItem* FindPlugin(const ZQXString& name) = 0;
    // -1 for an unknown name or a failed load (status 2); otherwise the
    // entry function's result.
    virtual int Load(const ZQXString& name) = 0;
};

// The entry point of a loaded plug-in, called with the engine.
typedef int (*ZQXPluginEntry)(ZQXEngine* engine);

class ZQXGenPlugin : public ZQXPlugin {
public:
    // One native library.
    class PluginLib : public ZQXObject {
    public:
        // The platform's library object (PluginLibMac).
        static PluginLib* Create();
        virtual int Load(const ZQXString& file) = 0; // 0 when loaded
        virtual int Unload() = 0;
        virtual ZQXPluginEntry Entry() = 0; // null when none
    };

    // One description as read from its descriptor file. Copies share nothing:
    // a copy gets a library object of its own.
    class GenPluginItem : public PluginItem {
    public:
        PluginLib* lpLib;
        ZQXString sName;
        ZQXString sDescription;
        ZQXString sDll;         // the library file the descriptor names
        uint32_t dwVersion = 0; // compared unsigned
        uint32_t dwFlag = 0;
        uint32_t dwStatus = 0;

        GenPluginItem();
        GenPluginItem(const GenPluginItem& other);
        GenPluginItem& operator=(const GenPluginItem& other);
        virtual ~GenPluginItem();

        const ZQXString& GetName() override { return sName; }
        const ZQXString& GetDescription() override { return sDescription; }
        int GetVersion() override { return static_cast<int>(dwVersion); }
        int GetFlag() override { return static_cast<int>(dwFlag); }
        int GetStatus() override { return static_cast<int>(dwStatus); }

        // Fills the fields from the "/Plugin" element of the descriptor at
        // path; a file that does not parse or has no such element changes
        // nothing.
        void Import(const ZQXString& path);
    };

    explicit ZQXGenPlugin(ZQXEngine* engine);
    ~ZQXGenPlugin() override = default;

    void Refresh(bool autoLoad) override;
    void AutoLoad() override;
    PluginItem* FindPlugin(const ZQXString& name) override;
    int Load(const ZQXString& name) override;

    int Num() const { return iItems.Num(); }

    // ZQXObject
    void Free() override { iItems.Free(); }
    void Releasei() override { delete this; }

private:
    ZQXTCArray<GenPluginItem> iItems;
    ZQXEngine* lpEngine;

    int IndexOf(const ZQXString& name) const;
    // Tries to load the item's library (status 1 or 2) unless it is loaded.
    void LoadItem(GenPluginItem& item);
    // Loads the item and calls its entry function: -1 when there is none.
    int LoadAndEnter(GenPluginItem& item);
};

// The library object of this platform: no plug-in library is ever loaded.
class PluginLibMac : public ZQXGenPlugin::PluginLib {
public:
    int Load(const ZQXString& file) override; // -1
    int Unload() override;                    // -1
    ZQXPluginEntry Entry() override;          // null

    void Free() override {}
    void Releasei() override { delete this; }
};
