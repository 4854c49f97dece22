#pragma once

class QQmlEngine;

// Makes the app's QML module "Ostrel" (compiled into the resources under :/Ostrel) importable by
// `engine`. Every engine that loads the app's QML (the app, the self-test, tests) calls it.
void configureQmlEngine(QQmlEngine& engine);
