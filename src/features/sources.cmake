# What the areas share: the services their states are handed.
list(APPEND OSTREL_SOURCES features/area_services.h)
# Reloads that follow the local database's change announcements.
list(APPEND OSTREL_SOURCES features/coalesced_reload.h features/coalesced_reload.cpp)
# The figure cards of the areas' headers.
list(APPEND OSTREL_SOURCES features/metric_tile.h)
