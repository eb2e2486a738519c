// The speed keyframes as the curve reads them: one record per key, with the
// key's play order. Order 1 is the first key of the path, 2 the next, and so
// on; 0 keeps a key off the path.
#pragma once

#include <cstdint>
#include <vector>

struct TempixKeyRecord {
    double time = 0.0;  // 0.0 at the start of the effect, 1.0 at its end
    double speed = 0.0;   // percent
    double strobe = 0.0;  // units
    double hold = 0.0;    // units
    int32_t order = 0;
};

using TempixKeyRecords = std::vector<TempixKeyRecord>;

// Makes the non-zero orders exactly 1 .. M, each used once: a repeated order
// keeps only its earliest record, negative orders leave the path, and gaps
// close with the relative order kept.
void NormaliseOrders(TempixKeyRecords& records);

// Index of the first record with that order, or -1.
int32_t FindRecordByOrder(const TempixKeyRecords& records, int32_t order);
// Largest order, 0 when there are no records.
int32_t MaxOrder(const TempixKeyRecords& records);

// The play-order buttons of the speed graph.
bool IsNotLast(const TempixKeyRecords& records, int32_t index);
bool CanMoveEarlier(const TempixKeyRecords& records, int32_t index);
// Swaps the key with the next one on the path; a key off the path joins its end.
void MoveKeyLater(TempixKeyRecords& records, int32_t index);
// Swaps the key with the previous one; the first key leaves the path.
void MoveKeyEarlier(TempixKeyRecords& records, int32_t index);
