// The owner of the precompiled standard headers (cmake/StandardHeaders.cmake): the header is made
// for this file and reused by the targets that share it.
