/*
 * Builds one shared constants table on the first call and returns a reference to that same object
 * on later calls.
 */
#include "tests/support/awkward_constants.h"

#include <bit>
#include <string>

namespace korvel::testing {

const ConstantsTable& awkwardConstants() {
    // The static is a plain pointer, so no destructor runs at exit and the reference stays valid
    // during static teardown.
    static const ConstantsTable* table = [] {
        auto* constants = new ConstantsTable;
        constants->AddConstant("SHADOWED", 1.0f);
        constants->AddConstant("ONE", 1.0f);
        constants->AddConstant("ZERO", -0.0f);
        constants->AddConstant("", 2.0f);
        constants->AddConstant(" NINETY, RIGHT ", 90.0f);
        constants->AddConstant("MINUS_ONE", -1.0f);
        constants->AddConstant("HALF", 0.5f);
        constants->AddConstant(std::string(64 * 1024, 'L'), 1000.0f);
        constants->AddConstant("NOT_A_NUMBER", std::bit_cast<float>(0x7FC00000u));
        constants->AddConstant("\"QUOTED\"\r\n", 3.25f);
        // Both orders are covered: for 4 the longer name comes first, for 8 the short one does.
        constants->AddConstant(std::string(ConstantsTable::kShortName + 1, 'a'), 4.0f);
        constants->AddConstant(std::string(ConstantsTable::kShortName, 'b'), 4.0f);
        constants->AddConstant("C", 8.0f);
        constants->AddConstant(std::string(ConstantsTable::kShortName + 1, 'd'), 8.0f);
        return constants;
    }();
    return *table;
}

}  // namespace korvel::testing
