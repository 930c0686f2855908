#pragma once
// The system keychain as the secret store: secrets go to the keychain and
// are read from it; when it cannot be reached they stay in memory for the
// run. Installed once; harmless to call again.
void installSystemKeychain();
