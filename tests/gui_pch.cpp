// The interface tests' precompiled header is built with this target; it has no code of its own.
