#include <gtest/gtest.h>

#include <vector>

#include "key_records.h"

namespace {

TempixKeyRecords WithOrders(const std::vector<int32_t>& orders) {
    TempixKeyRecords records;
    for (size_t i = 0; i < orders.size(); i++) {
        TempixKeyRecord r;
        r.time = static_cast<double>(i) / (orders.size() > 1 ? orders.size() - 1 : 1);
        r.order = orders[i];
        records.push_back(r);
    }
    return records;
}

std::vector<int32_t> Orders(const TempixKeyRecords& records) {
    std::vector<int32_t> orders;
    for (const auto& r : records) orders.push_back(r.order);
    return orders;
}

TEST(KeyRecords, NormalisedOrdersRunFromOneWithoutRepeats) {
    struct Case {
        std::vector<int32_t> in, out;
    } cases[] = {
        {{1, 1}, {1, 0}},             // the host's default: only the first key plays
        {{1, 2, 3}, {1, 2, 3}},
        {{0, 2, 2}, {0, 1, 0}},       // duplicate dropped, then the gap closes
        {{3, 5}, {1, 2}},             // gaps close keeping the sequence
        {{2, 0, 1}, {2, 0, 1}},       // a path may run backwards in time
        {{-3, 1}, {0, 1}},            // a negative order is off the path
        {{1000000000, 1}, {2, 1}},    // a wild order costs nothing
        {{0, 0}, {0, 0}},
        {{}, {}},
    };
    for (auto& c : cases) {
        TempixKeyRecords records = WithOrders(c.in);
        NormaliseOrders(records);
        EXPECT_EQ(Orders(records), c.out);
    }
}

TEST(KeyRecords, FindsByOrderAndLargest) {
    TempixKeyRecords records = WithOrders({2, 0, 1});
    EXPECT_EQ(FindRecordByOrder(records, 1), 2);
    EXPECT_EQ(FindRecordByOrder(records, 3), -1);
    EXPECT_EQ(MaxOrder(records), 2);
    EXPECT_EQ(MaxOrder(TempixKeyRecords{}), 0);
}

TEST(KeyRecords, PlayOrderButtons) {
    TempixKeyRecords records = WithOrders({1, 2, 0});
    EXPECT_TRUE(IsNotLast(records, 0));
    EXPECT_FALSE(IsNotLast(records, 1));
    EXPECT_TRUE(CanMoveEarlier(records, 1));
    EXPECT_FALSE(CanMoveEarlier(records, 2));

    MoveKeyLater(records, 0);  // swaps with the next key
    EXPECT_EQ(Orders(records), (std::vector<int32_t>{2, 1, 0}));
    MoveKeyLater(records, 2);  // a key off the path joins its end
    EXPECT_EQ(Orders(records), (std::vector<int32_t>{2, 1, 3}));
    MoveKeyEarlier(records, 2);
    EXPECT_EQ(Orders(records), (std::vector<int32_t>{3, 1, 2}));
    MoveKeyEarlier(records, 1);  // the first key leaves, the others move up
    EXPECT_EQ(Orders(records), (std::vector<int32_t>{2, 0, 1}));

    TempixKeyRecords single = WithOrders({1, 0});
    EXPECT_FALSE(CanMoveEarlier(single, 0));  // the only key of the path stays
    MoveKeyLater(single, 5);                   // no such key: nothing happens
    EXPECT_EQ(Orders(single), (std::vector<int32_t>{1, 0}));
}

}  // namespace
