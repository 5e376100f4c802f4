/*
 * Holds the shared tables in a function-local static, so concurrent first callers wait for one
 * construction.
 */
#include "matching/norm_rules.h"

namespace norm {

const Tables& Tables::Get() {
    static const Tables tables;
    return tables;
}

}  // namespace norm
