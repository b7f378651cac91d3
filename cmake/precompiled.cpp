// Nothing: the target exists to build the precompiled headers.
