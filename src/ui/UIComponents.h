#pragma once

// Registers the forms framework's component kinds under their names.
void RegisterUIComponents();
