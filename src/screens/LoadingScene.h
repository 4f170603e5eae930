#pragma once

// Builds the loading scene's content.
void BuildLoadingScene();
