// Who comes into the shop: each type of customer has its own look, voice, pace and wishes.
#pragma once

enum class CustomerType { kDad, kWoman, kBusinessman, kGirl, kWestern, kGranny, kAgent, kDude };

constexpr int kCustomerTypes = 8;
// Every type in the order of the per-type tables, for walking over them and drawing one at random.
inline constexpr CustomerType kCustomerTypeList[kCustomerTypes] = {
    CustomerType::kDad,     CustomerType::kWoman,  CustomerType::kBusinessman, CustomerType::kGirl,
    CustomerType::kWestern, CustomerType::kGranny, CustomerType::kAgent,       CustomerType::kDude};

// A type's row in the per-type tables, and its number in logs and traces.
constexpr int Number(CustomerType type) { return static_cast<int>(type); }
