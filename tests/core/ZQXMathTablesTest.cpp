// The trigonometric tables against the rule they are built from: entry i is
// int(f(2*pi*i/512) * 65536 + 0.5), truncated toward zero, apart from a fixed
// list of entries that must keep their shipped values.
#include "ZQXMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

const std::map<int, int> kCosExceptions = {{339, -34378}};

const std::map<int, int> kTanExceptions = {
    {115, 407306},   {121, 761031},     {122, 888451},   {124, 1334017},  {125, 1779316},    {126, 2669651},
    {127, 5340090},  {128, -345243647}, {129, -5340051}, {131, -1779311}, {132, -1334013},   {133, -1066727},
    {197, -57948},   {361, 225991},     {364, 261635},   {365, 275960},   {366, 291846},     {371, 407306},
    {373, 482535},   {375, 590959},     {376, 665400},   {377, 761032},   {378, 888453},     {379, 1066736},
    {380, 1334026},  {381, 1779309},    {382, 2669635},  {383, 5340076},  {384, 1821900801}, {385, -5340065},
    {386, -2669631}, {387, -1779307},   {388, -1334011}, {389, -1066726}, {390, -888446},    {391, -761027},
    {392, -665395},  {393, -590955},    {394, -531349},  {395, -482534},  {405, -248646},    {406, -236815},
    {453, -57948}};

struct TableCase {
    const char* name;
    const int* table;
    double (*f)(double);
    const std::map<int, int>* exceptions;
};

void PrintTo(const TableCase& c, std::ostream* os) {
    *os << c.name;
}

class TrigTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(TrigTable, EveryEntryFollowsTheRuleOrIsAListedException) {
    const TableCase& c = GetParam();
    for (int i = 0; i <= 512; i++) {
        auto ex = c.exceptions->find(i);
        if (ex != c.exceptions->end()) {
            EXPECT_EQ(c.table[i], ex->second) << c.name << " entry " << i;
            continue;
        }
        double v = c.f(2.0 * M_PI * i / 512.0) * 65536.0 + 0.5;
        ASSERT_LT(std::fabs(v), 2147483647.0) << c.name << " entry " << i << " needs an exception";
        EXPECT_EQ(c.table[i], static_cast<int>(v)) << c.name << " entry " << i;
    }
}

TEST_P(TrigTable, LastEntryRepeatsTheFirst) {
    EXPECT_EQ(GetParam().table[512], GetParam().table[0]);
}

const std::map<int, int> kNoExceptions;

INSTANTIATE_TEST_SUITE_P(All, TrigTable,
                         ::testing::Values(TableCase{"sin", ZQXMath::iSinTab, std::sin, &kNoExceptions},
                                           TableCase{"cos", ZQXMath::iCosTab, std::cos, &kCosExceptions},
                                           TableCase{"tan", ZQXMath::iTanTab, std::tan, &kTanExceptions}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TrigTable, ExceptionListHasOneCosineAndFortyThreeTangentEntries) {
    EXPECT_EQ(kCosExceptions.size(), 1u);
    EXPECT_EQ(kTanExceptions.size(), 43u);
}

// Negative values come out one unit nearer zero than rounding would give and
// positive ones round to nearest: a plain round() or a truncation without
// +0.5 each get one of these wrong.
TEST(TrigTable, NegativeEntriesAreOneUnitNearerZero) {
    EXPECT_EQ(ZQXMath::iSinTab[257], -803); // -804.23
    EXPECT_EQ(ZQXMath::iSinTab[384], -65535);
    EXPECT_EQ(ZQXMath::iCosTab[256], -65535);
    EXPECT_EQ(ZQXMath::iSinTab[128], 65536);
    EXPECT_EQ(ZQXMath::iSinTab[5], 4019); // 4018.72: positive values round to nearest, not truncate
}

} // namespace
