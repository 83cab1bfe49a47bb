\ Nothing: the start of the process alone.
