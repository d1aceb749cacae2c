#include "constants/constants_table.h"

#include <cmath>

#include "constants/number_text.h"

namespace korvel {

void ConstantsTable::AddConstant(std::string_view name, float value) {
    auto* entry = new ConstListDescr{nullptr, ConstList, value, std::string(name)};
    if (ConstList != nullptr) ConstList->Prev = entry;
    ConstList = entry;
    ++size_;
    // The new head wins every lookup of its value, unless its name is empty: a lookup passes
    // over empty names. A NaN equals nothing, so it is never found.
    if (!entry->Name.empty() && !std::isnan(value)) index_.set(indexKey(value), entry->Name);
}

void ConstantsTable::ConstantName(float value, std::string& result) const {
    result.clear();
    appendConstantName(value, result);
}

void ConstantsTable::appendConstantName(float value, std::string& out) const {
    if (const std::string_view name = findConstantName(value); !name.empty())
        return out.append(name), void();
    appendWholeText(value, out);
}

void ConstantsTable::FreeConstants() {
    index_.clear();
    while (ConstList != nullptr) {
        ConstListDescr* entry = ConstList;
        ConstList = entry->Next;
        delete entry;
    }
    size_ = 0;
}

}  // namespace korvel
