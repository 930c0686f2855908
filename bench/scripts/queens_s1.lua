local cols, d1, d2 = {}, {}, {}
local n = 0
local function place(row)
  if row == n then return 1 end
  local r = 0
  for c = 0, n - 1 do
    if not (cols[c] or d1[row + c] or d2[row - c + n - 1]) then
      cols[c] = true
      d1[row + c] = true
      d2[row - c + n - 1] = true
      r = r + place(row + 1)
      cols[c] = false
      d1[row + c] = false
      d2[row - c + n - 1] = false
    end
  end
  return r
end
local function work(size, rounds)
  n = size
  local total = 0
  for round = 1, rounds do
    for i = 0, 2 * n - 2 do
      d1[i] = false
      d2[i] = false
      if i < n then cols[i] = false end
    end
    total = total + place(0)
  end
  return total
end
print(work(10, 6))
