-- The day's result, for now: the next week is prepared at once and the dialog closes.
PrepareNextWeek()
CloseWindow()
