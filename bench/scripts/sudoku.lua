local grid, rows, cols, boxes = {}, {}, {}, {}
local calls = 0
local function solve(pos)
  calls = calls + 1
  if pos == 81 then return true end
  if grid[pos] ~= 0 then return solve(pos + 1) end
  local r = pos // 9
  local c = pos % 9
  local b = (r // 3) * 3 + c // 3
  for d = 1, 9 do
    if not rows[r * 10 + d] and not cols[c * 10 + d] and not boxes[b * 10 + d] then
      rows[r * 10 + d] = true
      cols[c * 10 + d] = true
      boxes[b * 10 + d] = true
      grid[pos] = d
      if solve(pos + 1) then return true end
      grid[pos] = 0
      rows[r * 10 + d] = false
      cols[c * 10 + d] = false
      boxes[b * 10 + d] = false
    end
  end
  return false
end
local function solvePuzzle(puzzle)
  for i = 0, 89 do rows[i] = false; cols[i] = false; boxes[i] = false end
  for pos = 0, 80 do
    local d = puzzle:byte(pos + 1) - 48
    grid[pos] = d
    if d ~= 0 then
      local r, c = pos // 9, pos % 9
      rows[r * 10 + d] = true
      cols[c * 10 + d] = true
      boxes[((r // 3) * 3 + c // 3) * 10 + d] = true
    end
  end
  local result = 0
  if solve(0) then
    for i = 0, 8 do result = result * 10 + grid[i] end
  end
  return result
end
local function work(rounds)
  calls = 0
  local sum = 0
  for round = 1, rounds do
    sum = (sum + solvePuzzle("530070000600195000098000060800060003400803001700020006060000280000419005000080079")) % 1000003
    sum = (sum + solvePuzzle("100007090030020008009600500005300900010080002600004000300000010040000007007000300")) % 1000003
  end
  return sum + calls
end
print(work(4))
