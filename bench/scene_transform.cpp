// Transform of a 1,000-node scene tree, unchanged (the skip logic) and all
// dirty (every world TM recomputed), beside the same affine products done
// in plain float over flat arrays, what a user would write instead.
#include "ZQX3DNode.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// 1 root, 9 children, 10 grandchildren each, 10 great-grandchildren each.
const int kFanOut[] = {9, 10, 10};

// Translations are 16.16 fixed point: i = 8 gives x = 1 (65536), y = 1.5 (3 * 32768) and z = 1.
ZQXFXMATRIX Local(int i) {
    ZQXFXMATRIX m = ZQX3DMath::RotateZMatrixA(1000 + i * 37);
    ZQX3DMath::TransR({(i % 7) * 65536, (i % 5) * 32768, 65536}, m);
    return m;
}

// Numbers nodes depth first, through the shared count, in the order AddFloat appends them, so node
// i has the same local matrix in both versions. The level 3 stop matches the length of kFanOut.
void Grow(ZQX3DNode* father, int level, int& count) {
    if (level == 3) return;
    for (int k = 0; k < kFanOut[level]; ++k) {
        ZQX3DNode* child = ZQX3DNode::Create(nullptr);
        father->AppendChild(child, Local(count++));
        // Drops the creator's reference; the recursion below still uses child, so it relies on the
        // tree keeping it alive.
        child->Release();
        Grow(child, level + 1, count);
    }
}

ZQX3DNode* Tree() {
    ZQX3DNode* root = ZQX3DNode::Create(nullptr);
    int count = 1;
    root->SetObjTM(Local(0));
    Grow(root, 0, count);
    return root;
}

void BM_Transform_Unchanged(benchmark::State& state) {
    ZQX3DNode* root = Tree();
    // This untimed forced pass settles the world matrices, so the timed passes find nothing
    // changed.
    root->Transform(1);
    for (auto _ : state) {
        root->Transform(0);
        benchmark::DoNotOptimize(root->FirstChild()->iWorldTM);
    }
    // 1 + 9 + 90 + 900 nodes; it must follow any change to kFanOut.
    state.SetItemsProcessed(state.iterations() * 1000);
    root->Release();
}

void BM_Transform_AllDirty(benchmark::State& state) {
    ZQX3DNode* root = Tree();
    for (auto _ : state) {
        root->Transform(1);
        benchmark::DoNotOptimize(root->FirstChild()->iWorldTM);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    root->Release();
}

// The float baseline: nodes in a flat array, fathers before children.
struct FloatNode {
    float local[12]; // 3x3 rows, then the translation row
    float world[12];
    int father;
};

// Row-vector product a * b with an implied last column of 0, 0, 0, 1, so only row 3 adds b's
// translation. out must not overlap a or b, which are still read while it is written.
void FloatMult(const float* a, const float* b, float* out) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            out[r * 3 + c] = a[r * 3] * b[c] + a[r * 3 + 1] * b[3 + c] + a[r * 3 + 2] * b[6 + c] + (r == 3 ? b[9 + c] : 0);
}

void AddFloat(std::vector<FloatNode>& nodes, int father, int level) {
    if (level == 3) return;
    for (int k = 0; k < kFanOut[level]; ++k) {
        FloatNode n;
        const ZQXFXMATRIX m = Local(int(nodes.size()));
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                n.local[r * 3 + c] = m.m[r * 4 + c] / 65536.0f;
        n.father = father;
        nodes.push_back(n);
        // Passes the father as an index because push_back may move the nodes.
        AddFloat(nodes, int(nodes.size()) - 1, level + 1);
    }
}

void BM_Float_AllDirty(benchmark::State& state) {
    std::vector<FloatNode> nodes(1);
    const ZQXFXMATRIX root = Local(0);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            nodes[0].local[r * 3 + c] = root.m[r * 4 + c] / 65536.0f;
    nodes[0].father = -1;
    AddFloat(nodes, 0, 0);
    for (auto _ : state) {
        // One forward pass is enough: each father's world matrix is already this iteration's when
        // a child reads it.
        for (FloatNode& n : nodes) {
            if (n.father < 0) {
                for (int i = 0; i < 12; ++i)
                    n.world[i] = n.local[i];
            } else {
                FloatMult(n.local, nodes[n.father].world, n.world);
            }
        }
        benchmark::DoNotOptimize(nodes.back().world);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(nodes.size()));
}

} // namespace

BENCHMARK(BM_Transform_Unchanged);
BENCHMARK(BM_Transform_AllDirty);
BENCHMARK(BM_Float_AllDirty);
