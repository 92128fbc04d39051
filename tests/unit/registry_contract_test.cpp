// The accessor contract against the in-memory double; tests/win32 runs the same tests against
// Wine's real registry.
#include "../support/registry_contract.h"

namespace velmora::test {

INSTANTIATE_TYPED_TEST_SUITE_P(Memory, RegistryContract, ::testing::Types<MemoryRegistryBackend>);
INSTANTIATE_TYPED_TEST_SUITE_P(MemoryTwoViews, RegistryContract, ::testing::Types<MemoryRegistryBackendTwoViews>);

}  // namespace velmora::test
