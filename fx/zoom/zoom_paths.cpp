// The three ways through a zoom. Each takes every buffer it needs before it
// writes its first row, so running out of memory leaves the destination as
// it was, and each writes the destination rows in ascending order.
#include <cstddef>
#include <cstdint>

#include "zoom_engine.h"

namespace {

// A source index for a centre (truncated toward zero), kept inside a window
// of n samples: a cardinal kernel turned into point sampling was clipped with
// its wider support and can reach one sample past either end.
int32_t source_index(double centre, int32_t n) {
    if (!(centre >= 1.0)) return 0;
    if (centre >= n) return n - 1;
    return static_cast<int32_t>(centre);
}

// The weight runs of all destination columns, or the one run of a row.
struct RunTable {
    WeightRun* runs;
    int16_t* weights;
    int32_t room;  // weights per run
};

// Runs never exceed the kernel's width nor the source window, and a run that
// falls back to one sample needs one: one spare weight covers rounding.
int32_t run_room(int32_t width, int32_t length) { return (width < length ? width : length) + 1; }

bool run_table_alloc(RunTable* t, int32_t count, int32_t room) {
    t->room = room;
    t->runs = static_cast<WeightRun*>(zoom_alloc(size_t(count) * sizeof(WeightRun)));
    t->weights = static_cast<int16_t*>(zoom_alloc(size_t(count) * size_t(room) * sizeof(int16_t)));
    if (t->runs == nullptr || t->weights == nullptr) return false;
    for (int32_t i = 0; i < count; i++) t->runs[i].weights = t->weights + ptrdiff_t(i) * room;
    return true;
}

void run_table_free(RunTable* t) {
    zoom_release(t->runs);
    zoom_release(t->weights);
}

void build_column_runs(const ZoomPlan* p, RunTable* t) {
    for (int32_t i = 0; i < p->b.nx; i++)
        weight_run_build((p->ux + i) / p->sx, p->xkernel, &p->xscale, p->a.nx, true, t->room, &t->runs[i]);
}

// One-channel rows are filtered through the column runs laid out with a
// fixed tap count; four-channel rows use the runs as they are.
bool column_taps_alloc(const ZoomPlan* p, const RunTable* columns, TapTable* taps) {
    if (p->form != SCAN_BYTE) return true;
    return tap_table_alloc(taps, p->b.nx, columns->room);
}

void column_taps_fill(const ZoomPlan* p, const RunTable* columns, TapTable* taps) {
    if (p->form == SCAN_BYTE) tap_table_fill(taps, columns->runs, p->a.nx);
}

void build_row_runs(const ZoomPlan* p, RunTable* t) {
    for (int32_t k = 0; k < p->b.ny; k++)
        weight_run_build((p->uy + k) / p->sy, p->ykernel, &p->yscale, p->a.ny, false, t->room, &t->runs[k]);
}

// One-channel rows are read and written where they lie in the two pictures
// rather than copied through row buffers, unless the pictures share memory:
// a row the zoom has written could then be a source row it reads later,
// which the ring's copies, taken before that, keep as they were.
bool rows_in_place(const ZoomPlan* p) {
    return p->form == SCAN_BYTE && pic_row_1(p->src, p->a.y0, p->a.x0) != nullptr &&
           pic_row_1(p->dst, p->b.y0, p->b.x0) != nullptr && !pic_overlap(p->src, p->dst);
}

// A one-channel row of a picture seen as a row buffer (never freed).
ScanBuffer row_view(uint8_t* samples, int32_t length) { return ScanBuffer{SCAN_BYTE, length, -1, samples}; }

ScanBuffer source_row(const ZoomPlan* p, int32_t j) {
    return row_view(pic_row_1(p->src, p->a.y0 + j, p->a.x0), p->a.nx);
}

// Where output row k is finished: the destination row itself, or `out`,
// which is then stored there.
ScanBuffer* output_row(const ZoomPlan* p, bool in_place, int32_t k, ScanBuffer* out, ScanBuffer* view) {
    if (!in_place) return out;
    *view = row_view(pic_row_1(p->dst, p->b.y0 + k, p->b.x0), p->b.nx);
    return view;
}

void finish_row(const ZoomPlan* p, bool in_place, int32_t k, const ScanBuffer* out) {
    if (!in_place) scanline_write(p->dst, p->b.x0, p->b.y0 + k, out);
}

// The ring of row buffers: row j of the source window lives in slot j mod
// size, so each source row is fetched (and filtered) once while it is in use.
struct RowRing {
    ScanBuffer* rows;
    int32_t size;
};

bool ring_alloc(RowRing* r, int32_t size, int type, int32_t length) {
    r->size = 0;
    r->rows = static_cast<ScanBuffer*>(zoom_alloc(size_t(size) * sizeof(ScanBuffer)));
    if (r->rows == nullptr) return false;
    for (; r->size < size; r->size++) {
        if (!scanline_alloc(&r->rows[r->size], type, length)) return false;
    }
    return true;
}

void ring_free(RowRing* r) {
    if (r->rows == nullptr) return;
    for (int32_t i = 0; i < r->size; i++) scanline_free(&r->rows[i]);
    zoom_release(r->rows);
}

// A slot for every row a run can reach, so that the rows of one output row
// are all in the ring at once; no more slots than source rows, since a
// longer ring would hold nothing new.
int32_t ring_size(const ZoomPlan* p) {
    const int32_t room = run_room(p->yscale.width, p->a.ny);
    return room < p->a.ny ? room : p->a.ny;
}

// The source row j of the source window, from its slot of the ring: fetched
// when the slot holds another row and, in the x-first order, filtered
// horizontally on the way in, from the picture's row in place or through
// `line`.
const ScanBuffer* ring_row(const ZoomPlan* p, RowRing* ring, int32_t j, ScanBuffer* line, bool in_place,
                           const RunTable* columns, const TapTable* taps) {
    ScanBuffer* slot = &ring->rows[j % ring->size];
    if (slot->row == j) return slot;
    slot->row = j;
    if (line == nullptr) {
        scanline_read(p->src, p->a.x0, p->a.y0 + j, slot);
        return slot;
    }
    ScanBuffer view = {SCAN_BYTE, 0, -1, nullptr};
    if (in_place)
        view = source_row(p, j);
    else
        scanline_read(p->src, p->a.x0, p->a.y0 + j, line);
    const ScanBuffer* row = in_place ? &view : line;
    if (p->form == SCAN_BYTE)
        scanline_filter_taps(8, taps, row, slot);
    else
        scanline_filter(8, columns->runs, row, slot);
    return slot;
}

// The rows of one output row with their weights, for a one-channel row to
// sum them in one pass. Rows of weight 0 are left out (and so never fetched).
// Source rows read in place are seen through `views`.
struct RowPick {
    const ScanBuffer** rows;
    int16_t* weights;
    ScanBuffer* views;
    int32_t count;
};

bool row_pick_alloc(const ZoomPlan* p, RowPick* pick) {
    const int32_t room = p->form == SCAN_BYTE ? ring_size(p) : 0;
    pick->count = 0;
    pick->rows = static_cast<const ScanBuffer**>(zoom_alloc(size_t(room) * sizeof(ScanBuffer*)));
    pick->weights = static_cast<int16_t*>(zoom_alloc(size_t(room) * sizeof(int16_t)));
    pick->views = static_cast<ScanBuffer*>(zoom_alloc(size_t(room) * sizeof(ScanBuffer)));
    return pick->rows != nullptr && pick->weights != nullptr && pick->views != nullptr;
}

void row_pick_free(RowPick* pick) {
    zoom_release(pick->rows);
    zoom_release(pick->weights);
    zoom_release(pick->views);
}

// Output row k from the ring: a one-channel row is summed in one pass by
// scanline_sum_rows into `sum` with `shift`; four-channel rows are
// accumulated one by one into `acc`. One-channel source rows read in place
// need no ring in the y-first order (no `line`).
void sum_source_rows(const ZoomPlan* p, const WeightRun* run, RowRing* ring, ScanBuffer* line, bool in_place,
                     const RunTable* columns, const TapTable* taps, RowPick* pick, ScanBuffer* acc, int shift,
                     ScanBuffer* sum) {
    pick->count = 0;
    if (p->form != SCAN_BYTE) scanline_zero(acc);
    for (int32_t j = run->first; j < run->end; j++) {
        const int16_t weight = run->weights[j - run->first];
        if (weight == 0) continue;  // adds nothing, so the row need not be fetched
        const ScanBuffer* row;
        if (in_place && line == nullptr) {
            pick->views[pick->count] = source_row(p, j);
            row = &pick->views[pick->count];
        } else {
            row = ring_row(p, ring, j, line, in_place, columns, taps);
        }
        if (p->form == SCAN_BYTE) {
            pick->rows[pick->count] = row;
            pick->weights[pick->count] = weight;
            pick->count++;
        } else {
            scanline_accum(weight, row, acc);
        }
    }
    if (p->form == SCAN_BYTE) scanline_sum_rows(shift, pick->rows, pick->weights, pick->count, sum);
}

void gather(int form, const ScanBuffer* in, ScanBuffer* out, const int32_t* column) {
    if (form == SCAN_BYTE) {
        const uint8_t* s = static_cast<const uint8_t*>(in->data);
        uint8_t* d = static_cast<uint8_t*>(out->data);
        for (int32_t i = 0; i < out->length; i++) d[i] = s[column[i]];
    } else {
        const uint32_t* s = static_cast<const uint32_t*>(in->data);
        uint32_t* d = static_cast<uint32_t*>(out->data);
        for (int32_t i = 0; i < out->length; i++) d[i] = s[column[i]];
    }
}

}  // namespace

ZoomStatus zoom_nearest(const ZoomPlan* p) {
    int32_t* column = static_cast<int32_t*>(zoom_alloc(size_t(p->b.nx) * sizeof(int32_t)));
    ScanBuffer in = {p->form, 0, -1, nullptr};
    ScanBuffer out = {p->form, 0, -1, nullptr};
    const bool ready = column != nullptr && scanline_alloc(&in, p->form, p->a.nx) &&
                       scanline_alloc(&out, p->form, p->b.nx);
    if (ready) {
        for (int32_t i = 0; i < p->b.nx; i++) column[i] = source_index((i + p->ux) / p->sx, p->a.nx);
        int32_t previous = -1;
        for (int32_t k = 0; k < p->b.ny; k++) {
            const int32_t r = source_index((p->uy + k) / p->sy, p->a.ny);
            if (r != previous) {
                scanline_read(p->src, p->a.x0, p->a.y0 + r, &in);
                gather(p->form, &in, &out, column);
                previous = r;
            }
            scanline_write(p->dst, p->b.x0, p->b.y0 + k, &out);
        }
    }
    zoom_release(column);
    scanline_free(&in);
    scanline_free(&out);
    return ready ? ZOOM_DONE : ZOOM_NO_MEMORY;
}

// Rows are filtered horizontally into 16-bit values with 6 fraction bits as
// they enter the ring; each output row is their weighted sum (20 fraction
// bits) rounded back to bytes.
ZoomStatus zoom_x_first(const ZoomPlan* p) {
    const bool gray = p->form == SCAN_BYTE;
    const bool in_place = rows_in_place(p);
    ScanBuffer line = {p->form, 0, -1, nullptr};
    ScanBuffer out = {p->form, 0, -1, nullptr};
    ScanBuffer acc = {p->form | SCAN_INT, 0, -1, nullptr};
    RowRing ring = {nullptr, 0};
    RunTable columns = {nullptr, nullptr, 0};
    RunTable rows = {nullptr, nullptr, 0};
    TapTable taps = {};
    RowPick pick = {nullptr, nullptr, nullptr, 0};
    // One channel sums its rows straight to bytes and needs no accumulator row.
    const bool ready = scanline_alloc(&line, p->form, in_place ? 0 : p->a.nx) &&
                       scanline_alloc(&out, p->form, in_place ? 0 : p->b.nx) &&
                       scanline_alloc(&acc, p->form | SCAN_INT, gray ? 0 : p->b.nx) &&
                       ring_alloc(&ring, ring_size(p), p->form | SCAN_SHORT, p->b.nx) &&
                       run_table_alloc(&columns, p->b.nx, run_room(p->xscale.width, p->a.nx)) &&
                       run_table_alloc(&rows, p->b.ny, run_room(p->yscale.width, p->a.ny)) &&
                       column_taps_alloc(p, &columns, &taps) && row_pick_alloc(p, &pick);
    if (ready) {
        build_column_runs(p, &columns);
        column_taps_fill(p, &columns, &taps);
        build_row_runs(p, &rows);
        for (int32_t k = 0; k < p->b.ny; k++) {
            ScanBuffer view;
            ScanBuffer* target = output_row(p, in_place, k, &out, &view);
            sum_source_rows(p, &rows.runs[k], &ring, &line, in_place, &columns, &taps, &pick, &acc, 20, target);
            if (!gray) scanline_shift(20, &acc, &out);
            finish_row(p, in_place, k, &out);
        }
    }
    scanline_free(&line);
    scanline_free(&out);
    scanline_free(&acc);
    ring_free(&ring);
    run_table_free(&columns);
    run_table_free(&rows);
    tap_table_free(&taps);
    row_pick_free(&pick);
    return ready ? ZOOM_DONE : ZOOM_NO_MEMORY;
}

// Source rows are summed with the vertical weights (14 fraction bits), and
// the sum is filtered horizontally straight back to bytes.
ZoomStatus zoom_y_first(const ZoomPlan* p) {
    const bool gray = p->form == SCAN_BYTE;
    const bool in_place = rows_in_place(p);
    ScanBuffer out = {p->form, 0, -1, nullptr};
    ScanBuffer acc = {p->form | SCAN_INT, 0, -1, nullptr};
    RowRing ring = {nullptr, 0};
    RunTable columns = {nullptr, nullptr, 0};
    RunTable rows = {nullptr, nullptr, 0};
    TapTable taps = {};
    RowPick pick = {nullptr, nullptr, nullptr, 0};
    // One channel sums its rows straight into the 16-bit values that the row
    // filter weighs, in place of an accumulator row.
    ScanBuffer values = {SCAN_SHORT, 0, -1, nullptr};
    const bool ready = scanline_alloc(&out, p->form, in_place ? 0 : p->b.nx) &&
                       scanline_alloc(&acc, p->form | SCAN_INT, gray ? 0 : p->a.nx) &&
                       ring_alloc(&ring, in_place ? 0 : ring_size(p), p->form, p->a.nx) &&
                       run_table_alloc(&columns, p->b.nx, run_room(p->xscale.width, p->a.nx)) &&
                       run_table_alloc(&rows, p->b.ny, run_room(p->yscale.width, p->a.ny)) &&
                       column_taps_alloc(p, &columns, &taps) && row_pick_alloc(p, &pick) &&
                       scanline_alloc(&values, SCAN_SHORT, gray ? p->a.nx : 0);
    if (ready) {
        build_column_runs(p, &columns);
        column_taps_fill(p, &columns, &taps);
        build_row_runs(p, &rows);
        for (int32_t k = 0; k < p->b.ny; k++) {
            sum_source_rows(p, &rows.runs[k], &ring, nullptr, in_place, &columns, &taps, &pick, &acc, 8, &values);
            ScanBuffer view;
            ScanBuffer* target = output_row(p, in_place, k, &out, &view);
            if (gray)
                scanline_filter_taps(20, &taps, &values, target);
            else
                scanline_filter(20, columns.runs, &acc, &out);
            finish_row(p, in_place, k, &out);
        }
    }
    scanline_free(&out);
    scanline_free(&acc);
    ring_free(&ring);
    run_table_free(&columns);
    run_table_free(&rows);
    tap_table_free(&taps);
    row_pick_free(&pick);
    scanline_free(&values);
    return ready ? ZOOM_DONE : ZOOM_NO_MEMORY;
}
