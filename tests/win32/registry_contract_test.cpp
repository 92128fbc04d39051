// The accessor contract against Wine's real registry and against the in-memory double, in the
// same program, so a difference between the two shows as a failure of one of them.
#include "../support/registry_contract.h"
#include "win32_registry_backend.h"

namespace velmora::test {

INSTANTIATE_TYPED_TEST_SUITE_P(Win32, RegistryContract, ::testing::Types<Win32RegistryBackend>);
INSTANTIATE_TYPED_TEST_SUITE_P(Memory, RegistryContract, ::testing::Types<MemoryRegistryBackend>);

}  // namespace velmora::test
