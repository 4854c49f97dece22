#pragma once

// The signature block an installer carries at its end, for platforms without an operating-system
// code-signing check: the program bytes, then a 64-byte Ed25519 signature of exactly those bytes,
// then the 8-byte marker. Shared by the signing tool and the app's verifier.
namespace installersig {
inline constexpr char marker[] = "OSTRSIG1";
inline constexpr unsigned long long markerSize = 8;
inline constexpr unsigned long long signatureSize = 64;
inline constexpr unsigned long long blockSize = signatureSize + markerSize;
} // namespace installersig
