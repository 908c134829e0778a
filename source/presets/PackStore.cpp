#include "PackStore.h"

void PackStore::rescan() { packs.clear(); }
