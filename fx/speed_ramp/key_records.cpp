#include "key_records.h"

#include <algorithm>
#include <utility>

void NormaliseOrders(TempixKeyRecords& records) {
    for (auto& r : records)
        if (r.order < 0) r.order = 0;

    // Duplicates: the earlier record keeps the order.
    for (size_t j = 1; j < records.size(); j++) {
        if (records[j].order < 1) continue;
        for (size_t i = 0; i < j; i++)
            if (records[i].order == records[j].order) {
                records[j].order = 0;
                break;
            }
    }

    // Gaps: walk the orders in sequence and pull everything above the first
    // gap down until it closes. Closing it in one step instead of one unit at
    // a time gives the same orders and stays quick for a wild value.
    for (;;) {
        std::vector<std::pair<int32_t, size_t>> onPath;
        for (size_t i = 0; i < records.size(); i++)
            if (records[i].order > 0) onPath.emplace_back(records[i].order, i);
        std::sort(onPath.begin(), onPath.end());
        size_t p = 0;
        while (p < onPath.size() && onPath[p].first == static_cast<int32_t>(p + 1)) p++;
        if (p == onPath.size()) return;
        int32_t gapEnd = onPath[p].first;
        int32_t drop = gapEnd - static_cast<int32_t>(p + 1);
        for (auto& r : records)
            if (r.order >= gapEnd) r.order -= drop;
    }
}

int32_t FindRecordByOrder(const TempixKeyRecords& records, int32_t order) {
    for (size_t i = 0; i < records.size(); i++)
        if (records[i].order == order) return static_cast<int32_t>(i);
    return -1;
}

int32_t MaxOrder(const TempixKeyRecords& records) {
    int32_t most = 0;
    for (const auto& r : records) most = std::max(most, r.order);
    return most;
}

static bool Valid(const TempixKeyRecords& records, int32_t index) {
    return index >= 0 && index < static_cast<int32_t>(records.size());
}

bool IsNotLast(const TempixKeyRecords& records, int32_t index) {
    return Valid(records, index) && records[index].order != MaxOrder(records);
}

bool CanMoveEarlier(const TempixKeyRecords& records, int32_t index) {
    return Valid(records, index) && records[index].order > 0 && MaxOrder(records) != 1;
}

void MoveKeyLater(TempixKeyRecords& records, int32_t index) {
    if (!Valid(records, index)) return;
    int32_t k = records[index].order;
    if (k > 0) {
        int32_t next = FindRecordByOrder(records, k + 1);
        if (next < 0) return;  // already the last key of the path
        records[next].order = k;
        records[index].order = k + 1;
    } else {
        records[index].order = MaxOrder(records) + 1;
    }
}

void MoveKeyEarlier(TempixKeyRecords& records, int32_t index) {
    if (!Valid(records, index)) return;
    int32_t k = records[index].order;
    if (k > 1) {
        int32_t previous = FindRecordByOrder(records, k - 1);
        if (previous >= 0) records[previous].order = k;
        records[index].order = k - 1;
    } else if (k == 1) {
        for (auto& r : records)
            if (r.order > 0) r.order--;
    }
}
