# What the areas share: the services their states are handed.
list(APPEND OSTREL_SOURCES features/area_services.h)
