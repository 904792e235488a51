// Compiled, never run: a product written as a file above the runtime would
// write it. As it stands it uses the multiplication that records its fault
// and must compile; with one of the UNCHECKED_* names defined it reaches
// for arithmetic that records none, or for a value made from fields, and
// must not.
#include "runtime/real_arithmetic.h"

#if defined(UNCHECKED_FIELDS)
#include "runtime/software_extended.h"
#endif

ExtendedReal product(ExtendedReal a, ExtendedReal b) {
#if defined(UNCHECKED_FIELDS)
    return ExtendedReal::fromBits(software_extended::multiply(a.bits(), b.bits()));
#elif defined(UNCHECKED_SOFTWARE_PATH)
    return software_path::multiply(a, b);
#elif defined(UNCHECKED_SOFTWARE_PATH_MEMBER)
    return ExtendedReal::SoftwarePath::multiply(a, b);
#elif defined(UNCHECKED_NATIVE)
    return ExtendedReal::fromNative(a.native() * b.native());
#elif defined(UNCHECKED_ROUNDED)
    return ExtendedReal::product(a, b);
#else
    return multiply(a, b);
#endif
}
