#pragma once

namespace zelmar::test {

// Installs the system's services, then the fakes over them. Repeated calls do nothing.
void InstallTestServices();

}  // namespace zelmar::test
