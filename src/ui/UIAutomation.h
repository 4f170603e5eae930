#pragma once

// Adds the forms framework to the automation driver: tap paths that start with
// a form's registered name, the "waitFor" command and the snapshot members
// "forms", "camera", "popMask", "block" and "waiting".
void InstallUIAutomation();
