local cols, d1, d2 = {}, {}, {}
local n, solutions = 0, 0
local function place(row)
  if row == n then
    solutions = solutions + 1
  else
    for c = n - 1, 0, -1 do
      if cols[c] == 0 and d1[row + c] == 0 and d2[row - c + n] == 0 then
        cols[c] = 1
        d1[row + c] = 1
        d2[row - c + n] = 1
        place(row + 1)
        cols[c] = 0
        d1[row + c] = 0
        d2[row - c + n] = 0
      end
    end
  end
end
local function work(size, rounds)
  n = size
  solutions = 0
  for round = 1, rounds do
    for i = 0, 2 * n do d1[i] = 0; d2[i] = 0; cols[i] = 0 end
    place(0)
  end
  return solutions
end
print(work(9, 1))
