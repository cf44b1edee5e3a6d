// The export generator's sized shapes, written key by key as the registry editor writes them.
#ifndef KZQ_REFERENCE_SIZED_EXPORTS_H
#define KZQ_REFERENCE_SIZED_EXPORTS_H

#include "export_generator.h"
#include "generator_random.h"

namespace kzq_reference {

// A small file of RealShaped, Typical or HexHeavy, for generate_export.
GeneratedExport sized_export(Random &random, Shape shape);

} // namespace kzq_reference

#endif
