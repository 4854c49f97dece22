// The object the benchmarks' precompiled headers are made for; it holds no code of its own.
