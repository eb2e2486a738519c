// The table of named one-dimensional filter kernels that the zoom engine
// stretches and samples into fixed-point weights.
#pragma once

// A kernel's value at x, in input-sample units with 0 at the kernel's centre.
typedef double (*FilterFunc)(double x, const void* client_data);
// Writes a kernel's parameter record to standard output.
typedef void (*FilterPrint)(const void* client_data);
// The set-up of a kernel's parameter record. Mitchell's and kaiser's take
// different arguments, so the table keeps it untyped: cast it back to
// MitchellSetup or KaiserSetup before calling.
typedef void (*FilterInit)();

struct FilterKernel {
    const char* name;         // compared exactly by filter_lookup
    FilterFunc func;
    double support;           // radius of the non-zero part
    double blur;              // widening factor, 1.0 throughout
    unsigned char windowed;   // sinc and bessel; kept for completeness, read by nothing
    unsigned char cardinal;   // may become point sampling when outputs land on inputs
    unsigned char unit_range; // kept for completeness, read by nothing
    FilterInit init;          // mitchell and kaiser only
    FilterPrint print;        // mitchell and kaiser only
    void* client_data;        // parameter record handed to func
};

// The inner cubic has no linear term, hence no p1.
struct MitchellCoefficients {
    double p0, p2, p3;
    double q0, q1, q2, q3;
};

struct KaiserParams {
    double alpha;
    double inv_i0;  // 1 / I0(alpha)
};

typedef void (*MitchellSetup)(double b, double c, MitchellCoefficients* coefficients);
typedef void (*KaiserSetup)(double alpha, KaiserParams* params);

enum { FILTER_TABLE_SIZE = 30 };

// Fourteen entries, ended by the first entry with a null name.
extern const FilterKernel filter_table[FILTER_TABLE_SIZE];

// The entry named exactly `name` (byte-wise, case-sensitive), or null.
// Sets the table up on first use.
const FilterKernel* filter_lookup(const char* name);
// Counts the entries and fills the mitchell (b = c = 1/3) and kaiser
// (alpha = 6.5) records.
void filter_table_init();
// Entries counted by filter_table_init; 0 before it has run.
int filter_table_count();

void mitchell_setup(double b, double c, MitchellCoefficients* coefficients);
void kaiser_setup(double alpha, KaiserParams* params);
void mitchell_print(const void* coefficients);
void kaiser_print(const void* params);

// Zeroth-order modified Bessel function of the first kind, by its power series.
double modified_bessel_i0(double x);

// The kernels. Intervals are closed at the left end and open at the right.
double filter_box(double x, const void* client_data);  // also "point"
double filter_triangle(double x, const void* client_data);
double filter_quadratic(double x, const void* client_data);
double filter_cubic(double x, const void* client_data);
double filter_catrom(double x, const void* client_data);
double filter_mitchell(double x, const void* coefficients);
double filter_gaussian(double x, const void* client_data);
double filter_sinc(double x, const void* client_data);
double filter_bessel(double x, const void* client_data);
double filter_hanning(double x, const void* client_data);
double filter_hamming(double x, const void* client_data);
double filter_blackman(double x, const void* client_data);
double filter_kaiser(double x, const void* params);
