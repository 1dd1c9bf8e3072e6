#pragma once
// The shell's service factory (the product's page services, 3D layers and
// HUD included) without a network: a fuzzer must not reach other machines,
// so http URLs fail at once.
#include "ZQXShellServiceFactory.h"

class FuzzOfflineShell : public ZQXShellServiceFactory {
public:
    ZQXHttpHub* CreateHttpHub(ZQXEngine*, int) override { return nullptr; }
};
