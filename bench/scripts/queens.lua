local cols, d1, d2 = {}, {}, {}
local n, solutions = 0, 0
local function place(row)
  if row == n then
    solutions = solutions + 1
    return
  end
  for c = 0, n - 1 do
    if not cols[c] and not d1[row + c] and not d2[row - c + n - 1] then
      cols[c] = true
      d1[row + c] = true
      d2[row - c + n - 1] = true
      place(row + 1)
      cols[c] = false
      d1[row + c] = false
      d2[row - c + n - 1] = false
    end
  end
end
local function work(size, rounds)
  n = size
  solutions = 0
  for round = 1, rounds do
    for i = 0, 2 * n - 2 do
      d1[i] = false
      d2[i] = false
      if i < n then cols[i] = false end
    end
    place(0)
  end
  return solutions
end
print(work(8, 4))
