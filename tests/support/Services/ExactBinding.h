#pragma once

namespace zelmar::test {

// Asked to bind a datagram socket to a loopback address other than 127.0.0.1, Wine 8 binds it to every address. Tests
// that share a port on different addresses would then collide. It does get the IPv6 form of such an address right, so
// on Windows this wraps the installed sockets to bind by that form. Elsewhere it does nothing.
void InstallExactBinding();

}  // namespace zelmar::test
