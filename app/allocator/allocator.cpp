// The programs allocate through jemalloc, configured by this variable, which jemalloc reads as it starts: its
// memory comes in transparent huge pages, so that the agents of a large colony, spread over many megabytes, cost
// few address translations.
extern "C" {
const char* malloc_conf = "thp:always,metadata_thp:always";
}
