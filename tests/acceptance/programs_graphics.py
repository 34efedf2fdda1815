"""Acceptance programs for icons, maps and pictures."""
