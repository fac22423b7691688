// The owner of the test executables' precompiled header (tests/CMakeLists.txt): the header is
// made for this file and reused by every test executable.
