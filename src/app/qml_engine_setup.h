#pragma once

class QQmlEngine;

// Makes the app's QML modules ("Ostrel" and the layers' "Ostrel.Kit", "Ostrel.Services",
// "Ostrel.Features", "Ostrel.Shell", compiled into the resources under :/Ostrel) importable by
// `engine`. Every engine that loads the app's QML (the app, the self-test, tests) calls it.
void configureQmlEngine(QQmlEngine& engine);
