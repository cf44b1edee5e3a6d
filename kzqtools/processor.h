// What the library asks of the processor: whether it has SSE2, for the searches that go through
// text sixteen bytes at once.
#ifndef KZQ_PROCESSOR_H
#define KZQ_PROCESSOR_H

#if defined(__x86_64__) || defined(__i386__)
#define KZQ_X86 1
// Marks a function that may hold SSE2 instructions; it is called only where has_sse2(). Its
// name ends in _sse2: by that name the test of the shipped 32-bit library tells the marked
// functions in the binary from the rest, which a 32-bit build compiles without SSE (-mno-sse).
#define KZQ_SSE2 __attribute__((target("sse2")))

namespace kzq {

// Every x86-64 processor has SSE2. A 32-bit host may run on one without it, so there the
// processor is asked once, when the library is loaded, and the library's 32-bit build holds SSE2
// instructions only in the functions marked KZQ_SSE2. A build for tests may take the processor
// to have none (KZQ_FORCE_SCALAR), so that the paths of such a processor run too.
#if defined(KZQ_FORCE_SCALAR)
constexpr bool has_sse2() { return false; }
#elif defined(__x86_64__)
constexpr bool has_sse2() { return true; }
#else
extern const bool kHasSse2;
inline bool has_sse2() { return kHasSse2; }
#endif

} // namespace kzq
#endif

#endif
